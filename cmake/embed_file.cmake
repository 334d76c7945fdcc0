# tarvel_embed_file(<source> <name> <symbol> <output.cpp>): compiles the text of <source> into
# the program as the `EmbeddedFile` <symbol> named <name>. The output is regenerated whenever
# the source changes.
set(TARVEL_EMBED_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/../firebase/core/embedded_file.cpp.in)

function(tarvel_embed_file source name symbol output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DEMBEDDED_SOURCE=${source} -DEMBEDDED_NAME=${name}
            -DEMBEDDED_SYMBOL=${symbol} -DEMBEDDED_OUTPUT=${output}
            -DEMBEDDED_TEMPLATE=${TARVEL_EMBED_TEMPLATE}
            -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/embed_file_run.cmake
    DEPENDS ${source} ${TARVEL_EMBED_TEMPLATE}
            ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/embed_file_run.cmake
    COMMENT "Embedding ${name}")
endfunction()

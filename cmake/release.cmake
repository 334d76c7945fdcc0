# The Release flavour of the Windows build, the one that ships: optimised and stripped, with its
# debug information kept in the build tree. Each stripped file names its debug file in a
# .gnu_debuglink section, so that gdb and objdump given debug/ find it:
#
#   build/windows-release/bundle/Tarvel.exe  ->  build/windows-release/debug/Tarvel.exe.debug
#
# Debug builds keep the debug information in the files themselves, as the tests want it.

if(WIN32 AND CMAKE_BUILD_TYPE STREQUAL "Release")
  set(TARVEL_SPLIT_DEBUG_INFORMATION ON)
  string(APPEND CMAKE_C_FLAGS_RELEASE " -g")
  string(APPEND CMAKE_CXX_FLAGS_RELEASE " -g")
  # Every DLL and the executable link the static C++ runtime and our static libraries: only
  # what each of them reaches stays in it.
  add_compile_options(-ffunction-sections -fdata-sections)
  add_link_options(-Wl,--gc-sections)
else()
  set(TARVEL_SPLIT_DEBUG_INFORMATION OFF)
endif()
set(TARVEL_DEBUG_INFORMATION_DIR ${CMAKE_BINARY_DIR}/debug)

# tarvel_strip_debug_information(<target>...): in the Release flavour, moves the debug
# information of each linked file into debug/<file name>.debug once it is linked.
function(tarvel_strip_debug_information)
  if(NOT TARVEL_SPLIT_DEBUG_INFORMATION)
    return()
  endif()
  foreach(target ${ARGN})
    set(debug_file ${TARVEL_DEBUG_INFORMATION_DIR}/$<TARGET_FILE_NAME:${target}>.debug)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E make_directory ${TARVEL_DEBUG_INFORMATION_DIR}
      COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> ${debug_file}
      COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=${debug_file}
              $<TARGET_FILE:${target}>
      VERBATIM)
  endforeach()
endfunction()

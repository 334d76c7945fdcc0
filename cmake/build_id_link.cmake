# Run as a script (cmake -P) after a Release file is linked and stripped: names its debug file
# by the file's build id, where gdb looks for it given the debug folder as its
# debug-file-directory:
#
#   debug/Tarvel.exe.debug  <-  debug/.build-id/ab/cdef....debug (a relative symbolic link)
#
# FILE is the linked file, DEBUG_FILE its debug file, OBJDUMP the objdump that reads it.
execute_process(COMMAND ${OBJDUMP} -p ${FILE} OUTPUT_VARIABLE headers RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot read the headers of ${FILE}")
endif()
string(REGEX MATCH "format RSDS signature ([0-9a-f]+)" match "${headers}")
if(NOT CMAKE_MATCH_1)
  message(FATAL_ERROR "${FILE} has no build id")
endif()
string(SUBSTRING ${CMAKE_MATCH_1} 0 2 head)
string(SUBSTRING ${CMAKE_MATCH_1} 2 -1 rest)
get_filename_component(debug_dir ${DEBUG_FILE} DIRECTORY)
get_filename_component(debug_name ${DEBUG_FILE} NAME)
# The links of this file's earlier builds go: they would name a debug file that no longer fits.
file(GLOB old_links LIST_DIRECTORIES false ${debug_dir}/.build-id/*/*.debug)
foreach(link ${old_links})
  file(READ_SYMLINK ${link} target)
  if(target STREQUAL "../../${debug_name}")
    file(REMOVE ${link})
  endif()
endforeach()
file(MAKE_DIRECTORY ${debug_dir}/.build-id/${head})
file(REMOVE ${debug_dir}/.build-id/${head}/${rest}.debug)
file(CREATE_LINK ../../${debug_name} ${debug_dir}/.build-id/${head}/${rest}.debug SYMBOLIC)

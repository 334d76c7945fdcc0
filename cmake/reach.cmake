# What a file can include is what its target links. No target names the project root as an
# include folder; each folder's headers are reached, by their path from the root, through a
# folder of the build that holds one link to that folder only:
#
#   build/<preset>/reach/firebase_core/firebase/core -> <root>/firebase/core
#
# tarvel_reach(<target> [<folder>]): makes <folder> (a path from the project root; by default the
# folder of the calling CMakeLists.txt) reachable to <target> and, for a library, to whatever
# links it. scripts/lint checks the rule behind it: which folder may include which.
function(tarvel_reach target)
  if(ARGC GREATER 1)
    set(folder ${ARGV1})
  else()
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  string(REPLACE "/" "_" name ${folder})
  set(root ${CMAKE_BINARY_DIR}/reach/${name})
  if(NOT IS_SYMLINK ${root}/${folder})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  elseif(type STREQUAL "EXECUTABLE" OR type STREQUAL "MODULE_LIBRARY")
    target_include_directories(${target} PRIVATE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

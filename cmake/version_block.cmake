# The version block that every shipped Windows file carries, from the one version of
# packaging/VERSION (the project's version): Windows shows it in the file's properties, and
# crash reports and support read it.

# The version as the version blocks and crash reports show it: major.minor.patch+build.
set(TARVEL_VERSION_TEXT
  "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}+${PROJECT_VERSION_TWEAK}")

# tarvel_add_version_block(<target> <description>): on Windows, compiles a version block into
# the file that <target> links (cmake/version_block.rc.in): the version, the product name
# "Tarvel", <description> as its FileDescription, its file name as OriginalFilename and that name
# without its extension as InternalName. Elsewhere it does nothing.
function(tarvel_add_version_block target description)
  if(NOT WIN32)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(TARVEL_VERSION_FILE_TYPE VFT_APP)
  else()
    set(TARVEL_VERSION_FILE_TYPE VFT_DLL)
  endif()
  get_target_property(output_name ${target} OUTPUT_NAME)
  if(output_name)
    set(TARVEL_VERSION_INTERNAL_NAME ${output_name})
  else()
    set(TARVEL_VERSION_INTERNAL_NAME ${target})
  endif()
  set(TARVEL_VERSION_DESCRIPTION "${description}")
  set(TARVEL_VERSION_TARGET ${target})
  # The file's name comes from the target once it is known (a generator expression).
  set(template ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc.in)
  set(resource ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/version_block.rc.in ${template} @ONLY)
  file(GENERATE OUTPUT ${resource} INPUT ${template})
  target_sources(${target} PRIVATE ${resource})
endfunction()

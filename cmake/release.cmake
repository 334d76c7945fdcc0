# The Release flavour of the Windows build, the one that ships: optimised and stripped, with its
# debug information kept in the build tree. Each stripped file names its debug file in a
# .gnu_debuglink section, so that gdb and objdump given debug/ find it:
#
#   build/windows-release/bundle/Tarvel.exe  ->  build/windows-release/debug/Tarvel.exe.debug
#
# Debug builds keep the debug information in the files themselves, as the tests want it.

if(WIN32 AND CMAKE_BUILD_TYPE STREQUAL "Release")
  set(TARVEL_SPLIT_DEBUG_INFORMATION ON)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  string(APPEND CMAKE_C_FLAGS_RELEASE " -g")
  string(APPEND CMAKE_CXX_FLAGS_RELEASE " -g")
  # Every DLL and the executable link the static C++ runtime and our static libraries: only
  # what each of them reaches stays in it.
  add_compile_options(-ffunction-sections -fdata-sections)
  add_link_options(-Wl,--gc-sections)
  # Hardened as shipped software is: canaries on the stack, the C library's checked calls,
  # addresses laid out at random over the whole 64-bit range, data never executable.
  add_compile_options(-fstack-protector-strong)
  add_compile_definitions(_FORTIFY_SOURCE=2)
  add_link_options(-fstack-protector-strong -Wl,--dynamicbase -Wl,--high-entropy-va
                   -Wl,--nxcompat)
  # The guard and the failure functions of the stack protector are ours
  # (cmake/stack_guard_windows.c), compiled here and linked into every executable and library
  # ahead of GCC's libssp, whose copies then stay out: libssp sets each module's guard through a
  # CryptoAPI provider, loaded and freed again in every module at every start.
  set(stack_guard_source ${CMAKE_CURRENT_LIST_DIR}/stack_guard_windows.c)
  set(stack_guard_object ${CMAKE_BINARY_DIR}/stack_guard_windows.obj)
  execute_process(
    COMMAND ${CMAKE_C_COMPILER} -O2 -Wall -Wextra -Werror -c ${stack_guard_source}
            -o ${stack_guard_object}
    RESULT_VARIABLE stack_guard_result)
  if(NOT stack_guard_result EQUAL 0)
    message(FATAL_ERROR "cannot compile ${stack_guard_source}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${stack_guard_source})
  # A command line's text, not a list: quoted, for a build folder with spaces.
  string(APPEND CMAKE_CXX_STANDARD_LIBRARIES " \"${stack_guard_object}\"")
  string(APPEND CMAKE_C_STANDARD_LIBRARIES " \"${stack_guard_object}\"")
  # The same commit gives the same bytes in any folder at any time: no link time in the
  # headers, and no checkout folder in the debug information (which the shipped files name by
  # its checksum) nor in the file names that assertions print. Every path reads relative to the
  # checkout's root, which debuggers and scripts/symbolize are run from: a source file as
  # "runner/main.cpp", a generated one as "build/windows-release/...", and the compile folder
  # (DW_AT_comp_dir, to which every relative name of the debug information is joined) as ".".
  add_link_options(-Wl,--no-insert-timestamp)
  # A build id (a CodeView record holding a hash of the file), by which debuggers find the
  # debug file of a shipped file wherever the two lie: debug/.build-id/<2 digits>/<rest>.debug.
  add_link_options(-Wl,--build-id)
  # The libraries that scripts/setup builds read as ".cache", wherever that folder really lies.
  file(REAL_PATH ${CMAKE_SOURCE_DIR}/.cache cache_folder)
  # GCC tries the mapping given last first, and matches text, not folders: the compile folder
  # "C" also starts every path under it, which its own mapping "C/" (given after it) takes back.
  # Ninja compiles in the build folder, Make in the folder of each target's CMakeLists.
  if(CMAKE_GENERATOR MATCHES "Ninja")
    set(compile_folder ${CMAKE_BINARY_DIR})
    file(RELATIVE_PATH compile_folder_name ${CMAKE_SOURCE_DIR} ${compile_folder})
  else()
    set(compile_folder $<TARGET_PROPERTY:BINARY_DIR>)
    set(compile_folder_name $<PATH:RELATIVE_PATH,${compile_folder},${CMAKE_SOURCE_DIR}>)
  endif()
  add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=
                      -ffile-prefix-map=${cache_folder}/=.cache/
                      -ffile-prefix-map=${compile_folder}=.
                      -ffile-prefix-map=${compile_folder}/=${compile_folder_name}/)
else()
  set(TARVEL_SPLIT_DEBUG_INFORMATION OFF)
endif()
set(TARVEL_DEBUG_INFORMATION_DIR ${CMAKE_BINARY_DIR}/debug)

# tarvel_strip_debug_information(<target>...): in the Release flavour, moves the debug
# information of each linked file into debug/<file name>.debug once it is linked, and names it
# by the file's build id in debug/.build-id/ too; the stripped file is padded and checksummed as
# signing would (cmake/pe_finish.py), so that a signature removed gives back its bytes. objcopy
# writes the time into the PE header unless SOURCE_DATE_EPOCH gives one: 0, as the linker left it.
function(tarvel_strip_debug_information)
  if(NOT TARVEL_SPLIT_DEBUG_INFORMATION)
    return()
  endif()
  foreach(target ${ARGN})
    set(debug_file ${TARVEL_DEBUG_INFORMATION_DIR}/$<TARGET_FILE_NAME:${target}>.debug)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E make_directory ${TARVEL_DEBUG_INFORMATION_DIR}
      COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0
              ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> ${debug_file}
      COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0
              ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=${debug_file}
              $<TARGET_FILE:${target}>
      COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/cmake/pe_finish.py
              $<TARGET_FILE:${target}>
      COMMAND ${CMAKE_COMMAND} -DFILE=$<TARGET_FILE:${target}> -DDEBUG_FILE=${debug_file}
              -DOBJDUMP=${CMAKE_OBJDUMP} -P ${PROJECT_SOURCE_DIR}/cmake/build_id_link.cmake
      VERBATIM)
  endforeach()
endfunction()

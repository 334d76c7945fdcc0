# Finds the third-party libraries of both flavours (see scripts/setup for where they come from).

find_program(FLATC_EXECUTABLE flatc REQUIRED)

if(CMAKE_CROSSCOMPILING AND WIN32)
  # FlatBuffers built for MinGW-w64 by scripts/setup, same version as the host's package.
  file(GLOB TARVEL_MINGW_FLATBUFFERS_DIRS ${CMAKE_SOURCE_DIR}/.cache/mingw/flatbuffers-*)
  find_package(FlatBuffers CONFIG REQUIRED
    PATHS ${TARVEL_MINGW_FLATBUFFERS_DIRS} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(TARVEL_BENCH)
    # Google Benchmark built for MinGW-w64 by scripts/setup, same version as the host's package.
    file(GLOB TARVEL_MINGW_BENCHMARK_DIRS ${CMAKE_SOURCE_DIR}/.cache/mingw/benchmark-*)
    find_package(benchmark CONFIG REQUIRED
      PATHS ${TARVEL_MINGW_BENCHMARK_DIRS} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  endif()
  # GoogleTest from Debian's sources, built with the cross compilers.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/_deps/googletest EXCLUDE_FROM_ALL)
  # Static zlib, like the rest of the runtime, so no zlib DLL has to travel with the program.
  set(ZLIB_USE_STATIC_LIBS ON)
else()
  find_package(FlatBuffers CONFIG REQUIRED)
  find_package(GTest REQUIRED)
endif()
find_package(ZLIB REQUIRED)

# RapidJSON, header-only (Debian rapidjson-dev): the JSON reader of firebase/encodings. Both
# flavours read the host's headers, through a folder of the build that holds a link to them
# alone, so that no other host header comes into a MinGW-w64 target's reach.
find_path(TARVEL_RAPIDJSON_INCLUDE_DIR rapidjson/reader.h
  HINTS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(TARVEL_RAPIDJSON_REACH ${CMAKE_BINARY_DIR}/_deps/rapidjson)
if(NOT IS_SYMLINK ${TARVEL_RAPIDJSON_REACH}/rapidjson)
  file(MAKE_DIRECTORY ${TARVEL_RAPIDJSON_REACH})
  file(CREATE_LINK ${TARVEL_RAPIDJSON_INCLUDE_DIR}/rapidjson ${TARVEL_RAPIDJSON_REACH}/rapidjson
    SYMBOLIC)
endif()
add_library(tarvel_rapidjson INTERFACE)
target_include_directories(tarvel_rapidjson SYSTEM INTERFACE ${TARVEL_RAPIDJSON_REACH})

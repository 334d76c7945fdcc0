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

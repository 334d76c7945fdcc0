# Cross build for 64-bit Windows with the MinGW-w64 compilers of the POSIX thread model.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TARVEL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TARVEL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARVEL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TARVEL_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TARVEL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A static runtime lets every test executable, DLL and loadable module run under Wine without
# extra DLLs beside it. Sections start on page boundaries in the file as in memory, so that the
# loader can map an image as it lies instead of copying it section by section (under Wine
# milliseconds per megabyte, at every start of every program).
set(TARVEL_MINGW_LINKER_FLAGS "-static -static-libgcc -static-libstdc++ -Wl,--file-alignment,0x1000")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${TARVEL_MINGW_LINKER_FLAGS}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${TARVEL_MINGW_LINKER_FLAGS}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${TARVEL_MINGW_LINKER_FLAGS}")

# Test executables run under Wine, in a Wine prefix that belongs to this build tree.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run")

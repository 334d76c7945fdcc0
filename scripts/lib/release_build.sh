# shellcheck shell=bash
# Shared by scripts/run and scripts/package (sourced, not run): builds the Windows Release
# flavour (preset windows-release), configuring only when the build folder has not been
# configured, or the presets, the toolchain or the libraries of scripts/setup changed since; the
# build itself notices changed CMakeLists.txt. Run from the project's root.
#
#   tarvel_release_build BUILD_FOLDER [TARGET...]
#       configures when needed and builds the bundle, the window tool and the targets given (not
#       the tests); returns non-zero on failure (the output goes to the caller's)

tarvel_release_configure_inputs() {
  cat CMakePresets.json cmake/mingw-w64-x86_64.cmake
  ls .cache/mingw
}

tarvel_release_build() {
  local build=$1
  shift
  if ! { [ -f "$build/CMakeCache.txt" ] && [ -f "$build/.configured" ] &&
    [ "$(cat "$build/.configured")" = "$(tarvel_release_configure_inputs)" ]; }; then
    cmake --preset windows-release || return 1
    tarvel_release_configure_inputs >"$build/.configured"
  fi
  cmake --build --preset windows-release --target tarvel_bundle tarvel_window_tool "$@"
}

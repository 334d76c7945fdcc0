/*
 * Asks Windows for the executable's path and for environment values in UTF-16, sizing the buffers
 * to fit.
 */
#include <cstring>
#include <vector>

#include "base/windows_support.h"
#include "platform/flutter/embedder/engine_environment.h"

namespace tarvel_engine {

std::filesystem::path ExecutableDirectory() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    // A path that does not fit is cut and the full buffer size returned, so only a smaller length
    // is complete.
    if (length < buffer.size()) {
      return std::filesystem::path(std::wstring(buffer.data(), length)).parent_path();
    }
    // Doubling from 260 reaches 33280, the last size tried.
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

std::filesystem::path PathFromWide(const std::wstring& path) { return std::filesystem::path(path); }

std::filesystem::path PathFromEnvironment(const char* name) {
  // Widens byte by byte, which is right for ASCII names only.
  std::wstring wide_name(name, name + strlen(name));
  DWORD size = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  // The size counts the terminator: 0 means unset, 1 empty.
  if (size <= 1) return {};
  std::wstring value(size, L'\0');
  DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(), size);
  // Success gives the length without the terminator; a value that grew between the calls gives a
  // length of at least size.
  if (length == 0 || length >= size) return {};
  value.resize(length);
  return std::filesystem::path(value);
}

}  // namespace tarvel_engine

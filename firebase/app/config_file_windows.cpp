/*
 * Opens a file for binary reading from a UTF-8 path, converting the path to UTF-16 for the
 * wide-character open.
 */
#include <windows.h>

#include <string>

#include "firebase/app/config_file.h"

namespace firebase {

UniqueFile OpenFileForReading(const char* path, std::string* conversion_error) {
  conversion_error->clear();
  if (!IsValidUtf8(path, conversion_error)) return nullptr;
  int length = static_cast<int>(std::char_traits<char>::length(path));
  std::wstring wide;
  // MultiByteToWideChar fails on a zero length, so an empty path skips the conversion and reaches
  // _wfopen as an empty string.
  if (length > 0) {
    int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, length, nullptr, 0);
    if (units <= 0) {
      *conversion_error = "MultiByteToWideChar failed with code " + std::to_string(GetLastError());
      return nullptr;
    }
    wide.resize(static_cast<size_t>(units));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, length, &wide[0], units);
  }
  return UniqueFile(_wfopen(wide.c_str(), L"rb"));
}

}  // namespace firebase

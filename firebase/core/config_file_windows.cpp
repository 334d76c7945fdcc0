/*
 * Opens a file by its UTF-16 path. The UTF-8 is checked before the conversion, so a malformed path
 * is reported by byte offset and other conversion failures by system code.
 */
#include <string>

#include "base/windows_support.h"
#include "firebase/core/config_file.h"

namespace firebase {

UniqueFile OpenFileForReading(const char* path, std::string* conversion_error) {
  conversion_error->clear();
  if (!IsValidUtf8(path, conversion_error)) return nullptr;
  std::wstring wide;
  DWORD code = 0;
  if (!base::Utf8ToUtf16(path, base::InvalidText::kRefuse, &wide, &code)) {
    *conversion_error = "MultiByteToWideChar failed with code " + std::to_string(code);
    return nullptr;
  }
  return UniqueFile(_wfopen(wide.c_str(), L"rb"));
}

}  // namespace firebase

#include <string>

#include "firebase/core/config_file.h"

namespace firebase {

// Paths are UTF-8 bytes here already; they are still checked, so a malformed path is
// refused the same way on every platform.
UniqueFile OpenFileForReading(const char* path, std::string* conversion_error) {
  conversion_error->clear();
  if (!IsValidUtf8(path, conversion_error)) return nullptr;
  return UniqueFile(std::fopen(path, "rb"));
}

}  // namespace firebase

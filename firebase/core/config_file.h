#ifndef FIREBASE_CORE_CONFIG_FILE_H_
#define FIREBASE_CORE_CONFIG_FILE_H_

// Errors: nothing here throws for a reportable condition: failures return null, false or empty
// text and write a log line; internal checks log at the Assert level.

#include <string>

#include "firebase/support/filesystem.h"

namespace firebase {

// Opens the file at `path` (UTF-8 text) for binary reading; on Windows by its UTF-16 path.
// When `path` is not valid UTF-8, returns null and sets `conversion_error` to a short text
// saying why; when the file cannot be opened, returns null and leaves it empty.
[[nodiscard]] UniqueFile OpenFileForReading(const char* path, std::string* conversion_error);

// Whether `text` is well-formed UTF-8; otherwise sets `error` to a short text saying where.
[[nodiscard]] bool IsValidUtf8(const char* text, std::string* error);

}  // namespace firebase

#endif  // FIREBASE_CORE_CONFIG_FILE_H_

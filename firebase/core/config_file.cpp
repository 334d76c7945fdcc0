/*
 * Checks text for well-formed UTF-8 by decoding one character at a time, and reports the byte
 * offset at which the first malformed sequence starts.
 */
#include "firebase/core/config_file.h"

#include <flatbuffers/util.h>

#include <string>

namespace firebase {

bool IsValidUtf8(const char* text, std::string* error) {
  const char* cursor = text;
  while (*cursor != '\0') {
    const char* start = cursor;
    if (flatbuffers::FromUTF8(&cursor) < 0) {
      if (error != nullptr) {
        *error = "invalid UTF-8 at byte " + std::to_string(start - text);
      }
      return false;
    }
  }
  return true;
}

}  // namespace firebase

#ifndef FIREBASE_APP_LOG_INTERNAL_H_
#define FIREBASE_APP_LOG_INTERNAL_H_

#include <cstdarg>
#include <cstddef>

#include "firebase/app/log.h"

namespace firebase {

// The prefix the default sink writes before a message of `level` ("WARNING: " and so on);
// empty for a value outside the six levels.
const char* LogLevelPrefix(LogLevel level);

// The debugger form of a message: the level's prefix and the formatted text, cut to fit
// `size` bytes and always terminated; no newline.
void FormatDebuggerText(char* buffer, size_t size, LogLevel level, const char* format,
                        va_list args);

}  // namespace firebase

#endif  // FIREBASE_APP_LOG_INTERNAL_H_

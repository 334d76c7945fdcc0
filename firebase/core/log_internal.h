#ifndef FIREBASE_CORE_LOG_INTERNAL_H_
#define FIREBASE_CORE_LOG_INTERNAL_H_

#include <cstdarg>
#include <cstddef>

#include "firebase/core/log.h"

namespace firebase {

// The debugger form of a message: the level's prefix and the formatted text, cut to fit
// `size` bytes and always terminated; no newline.
void FormatDebuggerText(char* buffer, size_t size, LogLevel level, const char* format,
                        va_list args);

}  // namespace firebase

// Defines the five level-named functions of a log front end, `LogDebug` to `LogAssert`, each
// handing its format and arguments to the `LogAtV` in scope at its fixed level: the free
// functions (empty `scope` and `qualifier`) and the members of `LoggerBase` (`LoggerBase::`,
// `const`). `scope` and `qualifier` are parts of a declaration, which parentheses would break.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define FIREBASE_DEFINE_LEVEL_FUNCTION(scope, name, level, qualifier) \
  void scope name(const char* format, ...) qualifier {                \
    va_list args;                                                     \
    va_start(args, format);                                           \
    LogAtV(level, format, args);                                      \
    va_end(args);                                                     \
  }
// NOLINTEND(bugprone-macro-parentheses)
#define FIREBASE_DEFINE_LEVEL_FUNCTIONS(scope, qualifier)                        \
  FIREBASE_DEFINE_LEVEL_FUNCTION(scope, LogDebug, kLogLevelDebug, qualifier)     \
  FIREBASE_DEFINE_LEVEL_FUNCTION(scope, LogInfo, kLogLevelInfo, qualifier)       \
  FIREBASE_DEFINE_LEVEL_FUNCTION(scope, LogWarning, kLogLevelWarning, qualifier) \
  FIREBASE_DEFINE_LEVEL_FUNCTION(scope, LogError, kLogLevelError, qualifier)     \
  FIREBASE_DEFINE_LEVEL_FUNCTION(scope, LogAssert, kLogLevelAssert, qualifier)

#endif  // FIREBASE_CORE_LOG_INTERNAL_H_

#ifndef FIREBASE_SUPPORT_LOG_HOOK_H_
#define FIREBASE_SUPPORT_LOG_HOOK_H_

#include <cstdarg>

// Lets GCC and Clang check printf-style arguments; other compilers see nothing.
#if defined(__GNUC__)
#define FIREBASE_SUPPORT_PRINTF_FORMAT(format_index, first_arg) \
  __attribute__((format(printf, format_index, first_arg)))
#else
#define FIREBASE_SUPPORT_PRINTF_FORMAT(format_index, first_arg)
#endif

namespace firebase {

// Support code sits below the runtime's logging, so it writes its log lines through this hook.
// The runtime's logging installs a writer that hands every line to its own `LogAtV`: the lines
// then pass the same minimum level and reach the same sink as every other log line, and an
// Assert-level line ends the process under the default sink.
//
// Until a writer is installed (a program that links support code without the runtime's
// logging), lines at Info level and above go to standard error with their level's prefix, and
// an Assert-level line aborts the process. Any thread may log; the writer must be thread-safe.
//
// Levels share their numbers with the runtime's `LogLevel`.
constexpr int kSupportLogDebug = 1;
constexpr int kSupportLogInfo = 2;
constexpr int kSupportLogWarning = 3;
constexpr int kSupportLogError = 4;
constexpr int kSupportLogAssert = 5;

using SupportLogWriter = void (*)(int level, const char* format, va_list args);

// Installs `writer`; null restores the standard-error fallback.
void SetSupportLogWriter(SupportLogWriter writer);

void SupportLog(int level, const char* format, ...) FIREBASE_SUPPORT_PRINTF_FORMAT(2, 3);

// The reporting form of a checked expectation: when `condition` is false, logs `expression` at
// the Error level and then the formatted message at the Assert level. Returns `condition`, so
// that the caller can go on with a neutral result when the sink lets the process live.
bool SupportCheckMessage(bool condition, const char* expression, const char* format, ...)
    FIREBASE_SUPPORT_PRINTF_FORMAT(3, 4);

}  // namespace firebase

#endif  // FIREBASE_SUPPORT_LOG_HOOK_H_

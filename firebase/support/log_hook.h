#ifndef FIREBASE_SUPPORT_LOG_HOOK_H_
#define FIREBASE_SUPPORT_LOG_HOOK_H_

// Errors: logging never throws; a line that cannot be written is lost.

#include <cstdarg>

// Lets GCC and Clang check printf-style arguments; other compilers see nothing.
#if defined(__GNUC__)
#define FIREBASE_SUPPORT_PRINTF_FORMAT(format_index, first_arg) \
  __attribute__((format(printf, format_index, first_arg)))
#else
#define FIREBASE_SUPPORT_PRINTF_FORMAT(format_index, first_arg)
#endif

namespace firebase {

// Support code sits below the runtime's logging, so it writes its log lines, failed internal
// checks included, through this one hook. Whoever starts the runtime installs the runtime's
// writer (`InstallSupportLogHook` in firebase/core/log.h), which hands every line to `LogAtV`:
// the lines then pass the same minimum level and reach the same sink as every other log line,
// and an Assert-level line ends the process under the default sink.
//
// Until a writer is installed (a program that does not start the runtime), lines at Info level
// and above go to standard error with their level's prefix, and an Assert-level line aborts
// the process. Any thread may log; the writer must be thread-safe.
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

// A failed internal check: logs `expression` at the Assert level.
void ReportFailedCheck(const char* expression);

// The reporting form of a checked expectation: when `condition` is false, logs `expression` at
// the Error level and then the formatted message at the Assert level. Returns `condition`, so
// that the caller can go on with a neutral result when the sink lets the process live.
bool SupportCheckMessage(bool condition, const char* expression, const char* format, ...)
    FIREBASE_SUPPORT_PRINTF_FORMAT(3, 4);

// The lines of a failed checked expectation, written through `writer`: `expression` at the
// Error level, then the message of `format` and `args` at the Assert level. Shared with the
// runtime's own `AssertLoggedMessage`, so that both report a failed expectation alike.
void WriteFailedExpectation(SupportLogWriter writer, const char* expression, const char* format,
                            va_list args);

}  // namespace firebase

#endif  // FIREBASE_SUPPORT_LOG_HOOK_H_

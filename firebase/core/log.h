#ifndef FIREBASE_CORE_LOG_H_
#define FIREBASE_CORE_LOG_H_

// Errors: nothing here throws for a reportable condition: failures return null, false or empty
// text and write a log line; internal checks log at the Assert level.

#include <cstdarg>

// The runtime's process-wide logging: a minimum level, level-named functions, a replaceable
// sink and a default sink that writes to standard output and the debugger. Any thread may
// log; one message at a time reaches the sink, under the recursive log mutex.

// Lets GCC and Clang check printf-style arguments; other compilers see nothing.
#if defined(__GNUC__)
#define FIREBASE_PRINTF_FORMAT(format_index, first_arg) \
  __attribute__((format(printf, format_index, first_arg)))
#else
#define FIREBASE_PRINTF_FORMAT(format_index, first_arg)
#endif

namespace firebase {

enum LogLevel : int {
  kLogLevelVerbose = 0,
  kLogLevelDebug = 1,
  kLogLevelInfo = 2,
  kLogLevelWarning = 3,
  kLogLevelError = 4,
  kLogLevelAssert = 5,
};

using LogSink = void (*)(LogLevel level, const char* message, void* callback_data);

void SetMinLogLevel(LogLevel level);
LogLevel GetMinLogLevel();

// Stores the sink and its user data; a null sink restores `DefaultLogSink`.
void SetLogSink(LogSink sink, void* callback_data);
// Returns the current sink and stores its user data through `callback_data`.
LogSink GetLogSink(void** callback_data);

// The prefix the default sink writes before a message of `level` ("WARNING: " and so on), for
// sinks that write lines of the same form; empty for a value outside the six levels.
const char* LogLevelPrefix(LogLevel level);

// Writes through `WritePlatformLog`; an Assert-level message then ends the process.
void DefaultLogSink(LogLevel level, const char* message, void* callback_data);
// The platform output step: prefix, message and a newline to standard output, and on Windows
// the prefixed text (without newline) to the debugger.
void WritePlatformLog(LogLevel level, const char* format, va_list args);

void LogAt(LogLevel level, const char* format, ...) FIREBASE_PRINTF_FORMAT(2, 3);
void LogAtV(LogLevel level, const char* format, va_list args);
void LogDebug(const char* format, ...) FIREBASE_PRINTF_FORMAT(1, 2);
void LogInfo(const char* format, ...) FIREBASE_PRINTF_FORMAT(1, 2);
void LogWarning(const char* format, ...) FIREBASE_PRINTF_FORMAT(1, 2);
void LogError(const char* format, ...) FIREBASE_PRINTF_FORMAT(1, 2);
void LogAssert(const char* format, ...) FIREBASE_PRINTF_FORMAT(1, 2);

// Routes the log lines of support code (firebase/support/log_hook.h), failed internal checks
// included, through `LogAtV`, so that they pass the minimum level and reach the sink like every
// other line. Whoever starts the runtime calls it before support code runs: the Core plugin
// when it is registered, and the mains of tests and of helper programs. Until then support
// code writes to standard error. Idempotent; any thread.
void InstallSupportLogHook();

namespace internal {

// Back ends of the assertion macros below; each returns `condition`.
bool AssertLoggedImpl(bool condition, const char* expression);
bool AssertLoggedMessageImpl(bool condition, const char* expression, const char* format, ...)
    FIREBASE_PRINTF_FORMAT(3, 4);

}  // namespace internal
}  // namespace firebase

// When `expression` is false, logs its source text at the Assert level. Evaluates to the
// truth of `expression`, so callers can go on with a failure value: under the default sink
// the process has already ended.
#define AssertLogged(expression) \
  ::firebase::internal::AssertLoggedImpl(static_cast<bool>(expression), #expression)

// When `expression` is false, logs its source text at the Error level and then the formatted
// message at the Assert level. Evaluates to the truth of `expression`.
#define AssertLoggedMessage(expression, ...)                                                \
  ::firebase::internal::AssertLoggedMessageImpl(static_cast<bool>(expression), #expression, \
                                                __VA_ARGS__)

#endif  // FIREBASE_CORE_LOG_H_

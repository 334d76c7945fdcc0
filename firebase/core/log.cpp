#include "firebase/core/log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/no_destructor.h"
#include "firebase/core/log_internal.h"
#include "firebase/support/log_hook.h"
#include "firebase/support/mutex.h"

namespace firebase {
namespace {

// Created by whichever logging call comes first (thread-safe local static) and never
// destroyed, so that logging from other threads or late destructors stays safe.
Mutex& LogMutex() {
  static base::NoDestructor<Mutex> mutex(Mutex::kModeRecursive);
  return *mutex;
}

// Constant-initialised, so they hold their start values before any static constructor runs.
// The level is read by every log call before the lock: an atomic, so that a change from
// another thread is not a data race.
std::atomic<LogLevel> g_min_level{kLogLevelInfo};
LogSink g_sink GUARDED_BY(LogMutex()) = DefaultLogSink;
void* g_sink_data GUARDED_BY(LogMutex()) = nullptr;
char g_message[512] GUARDED_BY(LogMutex());

static_assert(kSupportLogDebug == kLogLevelDebug && kSupportLogInfo == kLogLevelInfo &&
                  kSupportLogWarning == kLogLevelWarning && kSupportLogError == kLogLevelError &&
                  kSupportLogAssert == kLogLevelAssert,
              "support log levels are the runtime's levels");

// The writer of support code's lines, and of the runtime's own failed expectations.
void WriteSupportLog(int level, const char* format, va_list args) {
  LogAtV(static_cast<LogLevel>(level), format, args);
}

void WritePlatformLogFormatted(LogLevel level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  WritePlatformLog(level, format, args);
  va_end(args);
}

}  // namespace

const char* const kLogLevelPrefixes[] = {
    "VERBOSE: ", "DEBUG: ", "INFO: ", "WARNING: ", "ERROR: ", "ASSERT: ",
};

const char* LogLevelPrefix(LogLevel level) {
  if (level < kLogLevelVerbose || level > kLogLevelAssert) return "";
  return kLogLevelPrefixes[level];
}

void FormatDebuggerText(char* buffer, size_t size, LogLevel level, const char* format,
                        va_list args) {
  if (size == 0) return;
  const char* prefix = LogLevelPrefix(level);
  size_t prefix_length = std::strlen(prefix);
  if (prefix_length >= size) prefix_length = size - 1;
  std::memcpy(buffer, prefix, prefix_length);
  buffer[prefix_length] = '\0';
  std::vsnprintf(buffer + prefix_length, size - 1 - prefix_length, format, args);
  buffer[size - 1] = '\0';
}

void SetMinLogLevel(LogLevel level) { g_min_level = level; }

LogLevel GetMinLogLevel() { return g_min_level; }

void SetLogSink(LogSink sink, void* callback_data) {
  MutexLock lock(LogMutex());
  g_sink_data = callback_data;
  g_sink = sink != nullptr ? sink : DefaultLogSink;
}

LogSink GetLogSink(void** callback_data) {
  if (!AssertLogged(callback_data)) {
    MutexLock lock(LogMutex());
    return g_sink;
  }
  MutexLock lock(LogMutex());
  *callback_data = g_sink_data;
  return g_sink;
}

void DefaultLogSink(LogLevel level, const char* message, void* /*callback_data*/) {
  WritePlatformLogFormatted(level, "%s", message);
  if (level == kLogLevelAssert) std::abort();
}

void LogAtV(LogLevel level, const char* format, va_list args) {
  MutexLock lock(LogMutex());
  if (level < g_min_level) return;
  std::vsnprintf(g_message, sizeof(g_message) - 1, format, args);
  g_sink(level, g_message, g_sink_data);
}

void LogAt(LogLevel level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogAtV(level, format, args);
  va_end(args);
}

FIREBASE_DEFINE_LEVEL_FUNCTIONS(/*scope=*/, /*qualifier=*/)

void InstallSupportLogHook() { SetSupportLogWriter(&WriteSupportLog); }

namespace internal {

bool AssertLoggedImpl(bool condition, const char* expression) {
  if (!condition) LogAssert("%s", expression);
  return condition;
}

bool AssertLoggedMessageImpl(bool condition, const char* expression, const char* format, ...) {
  if (condition) return true;
  va_list args;
  va_start(args, format);
  WriteFailedExpectation(&WriteSupportLog, expression, format, args);
  va_end(args);
  return false;
}

}  // namespace internal
}  // namespace firebase

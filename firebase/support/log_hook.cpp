/*
 * Sends the log lines of support code to one process-wide writer, or to standard error while none
 * is set. `SupportLog` and `SupportCheckMessage` both end in `WriteLog`, which picks the
 * destination. A failed expectation makes two lines, the expression at Error level and then the
 * message at Assert level, in that order because the Assert line may end the process.
 */
#include "firebase/support/log_hook.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace firebase {
namespace {

// Wrapped, because MinGW's va_list carries attributes that a template argument would drop.
struct Writer {
  SupportLogWriter function;
};

std::atomic<Writer> g_writer{Writer{nullptr}};

const char* FallbackPrefix(int level) {
  switch (level) {
    case kSupportLogInfo:
      return "INFO: ";
    case kSupportLogWarning:
      return "WARNING: ";
    case kSupportLogError:
      return "ERROR: ";
    case kSupportLogAssert:
      return "ASSERT: ";
    default:
      return "";
  }
}

void WriteLog(int level, const char* format, va_list args) {
  // Loaded once, so the null test and the call see the same writer even if another thread swaps it
  // in between.
  SupportLogWriter writer = g_writer.load().function;
  if (writer != nullptr) {
    writer(level, format, args);
    return;
  }
  if (level < kSupportLogInfo) return;
  // One formatted line and one write, so that lines of different threads do not interleave.
  char line[512];
  // The longest prefix, "WARNING: ", takes 9 bytes and leaves 503 for the message and its
  // terminator; longer text is cut.
  int prefix_length = std::snprintf(line, sizeof(line), "%s", FallbackPrefix(level));
  // `args` comes from the callers' va_start.
  std::vsnprintf(line + prefix_length, sizeof(line) - prefix_length, format,
                 args);  // NOLINT(clang-analyzer-valist.Uninitialized)
  std::fprintf(stderr, "%s\n", line);
  if (level >= kSupportLogAssert) std::abort();
}

void WriteThrough(SupportLogWriter writer, int level, const char* format, ...)
    FIREBASE_SUPPORT_PRINTF_FORMAT(3, 4);

// Packs plain arguments into the va_list that a writer takes.
void WriteThrough(SupportLogWriter writer, int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  writer(level, format, args);
  va_end(args);
}

}  // namespace

void SetSupportLogWriter(SupportLogWriter writer) { g_writer.store(Writer{writer}); }

void SupportLog(int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteLog(level, format, args);
  va_end(args);
}

void ReportFailedCheck(const char* expression) { SupportLog(kSupportLogAssert, "%s", expression); }

bool SupportCheckMessage(bool condition, const char* expression, const char* format, ...) {
  if (condition) return true;
  va_list args;
  va_start(args, format);
  WriteFailedExpectation(&WriteLog, expression, format, args);
  va_end(args);
  return false;
}

void WriteFailedExpectation(SupportLogWriter writer, const char* expression, const char* format,
                            va_list args) {
  // Passed as an argument, not as the format, so a percent sign in the expression prints as it
  // stands.
  WriteThrough(writer, kSupportLogError, "%s", expression);
  writer(kSupportLogAssert, format, args);
}

}  // namespace firebase

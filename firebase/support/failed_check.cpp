/*
 * Hands a failed check's expression to the installed reporter, or prints it and aborts when there
 * is none.
 */
#include "firebase/support/failed_check.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace firebase {
namespace {

std::atomic<FailedCheckReporter> g_reporter{nullptr};

}  // namespace

void SetFailedCheckReporter(FailedCheckReporter reporter) { g_reporter.store(reporter); }

void ReportFailedCheck(const char* expression) {
  // Loaded once, so the null test and the call use the same pointer even if another thread swaps
  // the reporter in between.
  FailedCheckReporter reporter = g_reporter.load();
  if (reporter != nullptr) {
    reporter(expression);
    return;
  }
  std::fprintf(stderr, "ASSERT: %s\n", expression);
  std::abort();
}

}  // namespace firebase

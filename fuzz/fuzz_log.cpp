/*
 * Installs a log writer that ignores lines below Assert level and prints the rest before aborting.
 */
#include "fuzz/fuzz_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "firebase/support/log_hook.h"

namespace fuzz {
namespace {

void Write(int level, const char* format, va_list args) {
  if (level < firebase::kSupportLogAssert) return;
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
  // libFuzzer reports the abort signal as a crash.
  std::abort();
}

}  // namespace

void QuietSupportLog() { firebase::SetSupportLogWriter(&Write); }

}  // namespace fuzz

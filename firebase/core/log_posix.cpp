#include <cstdio>

#include "firebase/core/log.h"
#include "firebase/core/log_internal.h"

namespace firebase {

// There is no debugger channel here: standard output is the whole platform log.
void WritePlatformLog(LogLevel level, const char* format, va_list args) {
  std::fputs(LogLevelPrefix(level), stdout);
  std::vfprintf(stdout, format, args);
  std::fputs("\n", stdout);
}

}  // namespace firebase

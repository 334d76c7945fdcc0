#include <windows.h>

#include <cstdio>

#include "base/no_destructor.h"
#include "firebase/core/log.h"
#include "firebase/core/log_internal.h"
#include "firebase/support/mutex.h"

namespace firebase {
namespace {

// Guards the debugger buffer. Built during static initialisation and kept for the life of the
// process, so a message logged from a late static destructor never meets a destroyed mutex.
Mutex& PlatformMutex() {
  static base::NoDestructor<Mutex> mutex(Mutex::kModeRecursive);
  return *mutex;
}
[[maybe_unused]] Mutex& g_platform_mutex_at_startup = PlatformMutex();

char g_debugger_buffer[1024] GUARDED_BY(PlatformMutex());

}  // namespace

void WritePlatformLog(LogLevel level, const char* format, va_list args) {
  const char* prefix = LogLevelPrefix(level);
  va_list stdout_args;
  va_copy(stdout_args, args);
  std::fputs(prefix, stdout);
  std::vfprintf(stdout, format, stdout_args);
  std::fputs("\n", stdout);
  va_end(stdout_args);

  MutexLock lock(PlatformMutex());
  FormatDebuggerText(g_debugger_buffer, sizeof(g_debugger_buffer), level, format, args);
  OutputDebugStringA(g_debugger_buffer);
}

}  // namespace firebase

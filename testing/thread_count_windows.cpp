// clang-format off
// <windows.h> first: the system headers after it build on it.
#include "base/windows_support.h"
#include <tlhelp32.h>
// clang-format on

#include "testing/thread_count.h"

namespace testing_support {

int ThreadCount() {
  base::ScopedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (!snapshot.IsValid()) return -1;
  const DWORD process = GetCurrentProcessId();
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof(entry);
  int count = 0;
  for (BOOL more = Thread32First(snapshot.get(), &entry); more;
       more = Thread32Next(snapshot.get(), &entry)) {
    if (entry.th32OwnerProcessID == process) ++count;
  }
  return count;
}

int OpenFileCount() {
  DWORD count = 0;
  // Wine answers 0: not a count.
  return GetProcessHandleCount(GetCurrentProcess(), &count) && count > 0 ? static_cast<int>(count)
                                                                         : -1;
}

}  // namespace testing_support

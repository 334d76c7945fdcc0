/*
 * Implements the system side of Thread with _beginthreadex, keeping both the handle, for waiting,
 * and the id, for telling threads apart.
 */
#include <process.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "base/windows_support.h"
#include "firebase/support/thread.h"

namespace firebase {
namespace {

unsigned __stdcall ThreadStart(void* record) {
  internal::RunThreadStartRecord(record);
  return 0;
}

}  // namespace

Thread::NativeThread Thread::StartNative(void* record) {
  NativeThread thread;
  uintptr_t handle = _beginthreadex(nullptr, 0, &ThreadStart, record, 0, &thread.id);
  // _beginthreadex reports failure as 0, with the reason in errno.
  if (handle == 0) {
    throw std::system_error(errno, std::generic_category(), "Thread could not be started");
  }
  thread.handle = reinterpret_cast<void*>(handle);
  return thread;
}

// Ids are compared because GetCurrentThread yields a pseudo handle that has the same value in
// every thread.
bool Thread::IsCurrent(const NativeThread& thread) { return GetCurrentThreadId() == thread.id; }

void Thread::JoinNative(const NativeThread& thread) {
  base::ScopedHandle handle(thread.handle);
  WaitForSingleObject(handle.get(), INFINITE);
}

void Thread::DetachNative(const NativeThread& thread) { base::ScopedHandle closed(thread.handle); }

}  // namespace firebase

/*
 * Implements the system side of Thread with pthreads: a new thread enters through ThreadStart,
 * which runs the start record and has no result to pass on.
 */
#include <system_error>

#include "firebase/support/thread.h"

namespace firebase {
namespace {

void* ThreadStart(void* record) {
  internal::RunThreadStartRecord(record);
  return nullptr;
}

}  // namespace

Thread::NativeThread Thread::StartNative(void* record) {
  NativeThread thread;
  int error = pthread_create(&thread.handle, nullptr, &ThreadStart, record);
  // pthread_create returns its error code instead of setting errno, so the exception carries the
  // returned value.
  if (error != 0) {
    throw std::system_error(error, std::generic_category(), "Thread could not be started");
  }
  return thread;
}

bool Thread::IsCurrent(const NativeThread& thread) {
  return pthread_equal(thread.handle, pthread_self());
}

void Thread::JoinNative(const NativeThread& thread) { pthread_join(thread.handle, nullptr); }

void Thread::DetachNative(const NativeThread& thread) { pthread_detach(thread.handle); }

}  // namespace firebase

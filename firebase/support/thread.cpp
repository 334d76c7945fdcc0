// What both systems share of `Thread`: the start record, the usage checks and the ownership
// rules. The system calls are in thread_windows.cpp and thread_posix.cpp.

#include "firebase/support/thread.h"

#include <exception>
#include <memory>
#include <system_error>
#include <utility>

namespace firebase {
namespace {

struct StartRecord {
  Thread::Routine routine;
  void* argument;
};

}  // namespace

namespace internal {

// Runs on the new thread; the record is freed here once the routine returns.
void RunThreadStartRecord(void* record) {
  std::unique_ptr<StartRecord> owned(static_cast<StartRecord*>(record));
  owned->routine(owned->argument);
}

}  // namespace internal

Thread::Thread(Routine routine, void* argument) {
  auto record = std::make_unique<StartRecord>(StartRecord{routine, argument});
  // If this throws, `record` still frees the start record. Once it succeeds, the new thread may
  // already have run and freed it, so the release below only forgets the pointer and must not read
  // through it.
  native_ = StartNative(record.get());
  static_cast<void>(record.release());  // The new thread owns it now.
  joinable_ = true;
}

Thread::~Thread() {
  // An owned thread must be joined or detached first, as with std::thread.
  if (Joinable()) std::terminate();
}

// The source is left owning no thread, so its destructor passes the check above.
Thread::Thread(Thread&& other) noexcept
    : native_(std::exchange(other.native_, NativeThread{})),
      joinable_(std::exchange(other.joinable_, false)) {}

Thread& Thread::operator=(Thread&& other) noexcept {
  // Without this test, moving a joinable thread onto itself would terminate the process.
  if (this != &other) {
    if (Joinable()) std::terminate();
    native_ = std::exchange(other.native_, NativeThread{});
    joinable_ = std::exchange(other.joinable_, false);
  }
  return *this;
}

bool Thread::Joinable() const { return joinable_; }

void Thread::Join() {
  if (!Joinable()) {
    throw std::system_error(std::make_error_code(std::errc::invalid_argument),
                            "Join of a Thread that owns no thread");
  }
  // A thread waiting for its own end would never return. Tested after Joinable, as `native_` names
  // a thread only then.
  if (IsCurrent(native_)) {
    throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur),
                            "Join of a Thread from itself");
  }
  JoinNative(native_);
  // Reset comes last, so the object still owns the thread if the join throws.
  Reset();
}

void Thread::Detach() {
  if (!Joinable()) {
    throw std::system_error(std::make_error_code(std::errc::invalid_argument),
                            "Detach of a Thread that owns no thread");
  }
  DetachNative(native_);
  Reset();
}

void Thread::Reset() {
  native_ = NativeThread{};
  joinable_ = false;
}

}  // namespace firebase

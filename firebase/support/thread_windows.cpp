#include <process.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <utility>

#include "firebase/support/thread.h"

namespace firebase {
namespace {

struct StartRecord {
  Thread::Routine routine;
  void* argument;
};

unsigned __stdcall ThreadStart(void* data) {
  std::unique_ptr<StartRecord> record(static_cast<StartRecord*>(data));
  record->routine(record->argument);
  return 0;
}

}  // namespace

Thread::Thread(Routine routine, void* argument) {
  auto record = std::make_unique<StartRecord>(StartRecord{routine, argument});
  uintptr_t handle = _beginthreadex(nullptr, 0, &ThreadStart, record.get(), 0, &id_);
  if (handle == 0) {
    id_ = 0;
    throw std::system_error(errno, std::generic_category(), "Thread could not be started");
  }
  static_cast<void>(record.release());  // The new thread owns it now.
  handle_ = reinterpret_cast<void*>(handle);
}

Thread::~Thread() {
  if (Joinable()) std::terminate();
}

Thread::Thread(Thread&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), id_(std::exchange(other.id_, 0)) {}

Thread& Thread::operator=(Thread&& other) noexcept {
  if (this != &other) {
    if (Joinable()) std::terminate();
    handle_ = std::exchange(other.handle_, nullptr);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

bool Thread::Joinable() const { return handle_ != nullptr; }

void Thread::Join() {
  if (!Joinable()) {
    throw std::system_error(std::make_error_code(std::errc::invalid_argument),
                            "Join of a Thread that owns no thread");
  }
  if (GetCurrentThreadId() == id_) {
    throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur),
                            "Join of a Thread from itself");
  }
  WaitForSingleObject(handle_, INFINITE);
  Reset();
}

void Thread::Detach() {
  if (!Joinable()) {
    throw std::system_error(std::make_error_code(std::errc::invalid_argument),
                            "Detach of a Thread that owns no thread");
  }
  Reset();
}

void Thread::Reset() {
  CloseHandle(handle_);
  handle_ = nullptr;
  id_ = 0;
}

}  // namespace firebase

#include <exception>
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

void* ThreadStart(void* data) {
  std::unique_ptr<StartRecord> record(static_cast<StartRecord*>(data));
  record->routine(record->argument);
  return nullptr;
}

}  // namespace

Thread::Thread(Routine routine, void* argument) {
  auto record = std::make_unique<StartRecord>(StartRecord{routine, argument});
  int error = pthread_create(&handle_, nullptr, &ThreadStart, record.get());
  if (error != 0) {
    throw std::system_error(error, std::generic_category(), "Thread could not be started");
  }
  static_cast<void>(record.release());  // The new thread owns it now.
  owned_ = true;
}

Thread::~Thread() {
  if (Joinable()) std::terminate();
}

Thread::Thread(Thread&& other) noexcept
    : handle_(other.handle_), owned_(std::exchange(other.owned_, false)) {}

Thread& Thread::operator=(Thread&& other) noexcept {
  if (this != &other) {
    if (Joinable()) std::terminate();
    handle_ = other.handle_;
    owned_ = std::exchange(other.owned_, false);
  }
  return *this;
}

bool Thread::Joinable() const { return owned_; }

void Thread::Join() {
  if (!Joinable()) {
    throw std::system_error(std::make_error_code(std::errc::invalid_argument),
                            "Join of a Thread that owns no thread");
  }
  if (pthread_equal(handle_, pthread_self())) {
    throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur),
                            "Join of a Thread from itself");
  }
  pthread_join(handle_, nullptr);
  Reset();
}

void Thread::Detach() {
  if (!Joinable()) {
    throw std::system_error(std::make_error_code(std::errc::invalid_argument),
                            "Detach of a Thread that owns no thread");
  }
  pthread_detach(handle_);
  Reset();
}

void Thread::Reset() {
  handle_ = pthread_t{};
  owned_ = false;
}

}  // namespace firebase

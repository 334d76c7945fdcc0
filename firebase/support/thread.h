#ifndef FIREBASE_SUPPORT_THREAD_H_
#define FIREBASE_SUPPORT_THREAD_H_

// Errors: system failures and misuse raise std::system_error; results that report failure
// are [[nodiscard]].

#if !defined(_WIN32)
#include <pthread.h>
#endif

namespace firebase {

// One operating-system thread running one routine. Movable, not copyable; joinable while it
// owns a thread. Its owner must `Join` or `Detach` before destroying it (destroying a
// joinable `Thread` ends the process, as with `std::thread`).
//
// Usage errors raise `std::system_error`: `Join` or `Detach` of a `Thread` that owns no
// thread (`std::errc::invalid_argument`) and `Join` from the thread itself
// (`std::errc::resource_deadlock_would_occur`). A thread that cannot be started raises
// `std::system_error` from the constructor.
class Thread {
 public:
  using Routine = void (*)(void* argument);

  Thread() = default;
  Thread(Routine routine, void* argument);
  ~Thread();

  Thread(Thread&& other) noexcept;
  Thread& operator=(Thread&& other) noexcept;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  bool Joinable() const;
  void Join();
  void Detach();

 private:
  // The system's handle on a thread. Only the platform files look inside it.
#if defined(_WIN32)
  struct NativeThread {
    void* handle = nullptr;  // HANDLE from _beginthreadex.
    unsigned id = 0;
  };
#else
  struct NativeThread {
    pthread_t handle{};
  };
#endif

  // System calls, in thread_windows.cpp / thread_posix.cpp. `StartNative` raises
  // `std::system_error` when no thread could be started; it hands `record` (an owning pointer
  // to a start record) to the new thread, which runs it through
  // `internal::RunThreadStartRecord`.
  static NativeThread StartNative(void* record);
  static bool IsCurrent(const NativeThread& thread);
  static void JoinNative(const NativeThread& thread);
  static void DetachNative(const NativeThread& thread);

  void Reset();

  NativeThread native_;
  bool joinable_ = false;
};

namespace internal {
// Runs and deletes a start record; the platform's thread entry calls it on the new thread.
void RunThreadStartRecord(void* record);
}  // namespace internal

}  // namespace firebase

#endif  // FIREBASE_SUPPORT_THREAD_H_

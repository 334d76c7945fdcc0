#ifndef FIREBASE_SUPPORT_THREAD_H_
#define FIREBASE_SUPPORT_THREAD_H_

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
  void Reset();

#if defined(_WIN32)
  void* handle_ = nullptr;  // HANDLE from _beginthreadex.
  unsigned id_ = 0;
#else
  pthread_t handle_{};
  bool owned_ = false;
#endif
};

}  // namespace firebase

#endif  // FIREBASE_SUPPORT_THREAD_H_

#ifndef FIREBASE_HEARTBEAT_FILE_LOCK_H_
#define FIREBASE_HEARTBEAT_FILE_LOCK_H_

// Errors: nothing throws or logs; a lock that could not be had leaves the object unlocked and
// says why in `error_text()`.

#include <memory>
#include <string>

#include "firebase/support/filesystem.h"

namespace firebase {

// An exclusive advisory lock on a lock file, held from construction until destruction: every
// process (and every thread) that takes a `FileLock` on the same path waits for the others.
// It guards one load-modify-save of a stored file that other processes may run too. The lock
// file itself is never written, replaced or removed, so the lock stays on the one file all of
// them open (`LockFileEx` on Windows, `flock` elsewhere; released by the system when the process
// ends, however it ends). Owned by the code that runs the guarded step, on one thread.
//
// Waiting is the system's own, so waiters take turns with a holder that locks again at once;
// as neither system limits such a wait in time, a busy lock is waited for on a thread of its
// own, which gives the lock back at once if it comes after `timeout_ms`.
class FileLock {
 public:
  // Creates the lock file if it is missing (never through a symbolic link) and waits up to
  // `timeout_ms` for the lock (0: only tries).
  FileLock(const NativeString& path, int timeout_ms);
  ~FileLock();

  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool locked() const { return locked_; }
  // Why the lock is not held: the file could not be opened, or others held it too long.
  const std::string& error_text() const { return error_text_; }

 private:
#if defined(_WIN32)
  using Handle = void*;  // HANDLE of the lock file.
#else
  using Handle = int;  // Descriptor of the lock file.
#endif
  enum class Outcome { kWaiting, kLocked, kBusy, kFailed };
  // The lock file and the outcome of a wait, shared with the thread that waits.
  struct State;

  // The system's side, in file_lock_windows.cpp / file_lock_posix.cpp. `Open` returns false
  // with `*error` set when the file cannot be opened; `Lock` takes the lock, waiting as long as
  // it takes when `wait` is true (kBusy only without waiting; kFailed with `*error` set).
  static bool Open(const NativeString& path, Handle* handle, std::string* error);
  static Outcome Lock(Handle handle, bool wait, std::string* error);
  static void Unlock(Handle handle);
  static void Close(Handle handle);

  std::shared_ptr<State> state_;
  bool locked_ = false;
  std::string error_text_;
};

}  // namespace firebase

#endif  // FIREBASE_HEARTBEAT_FILE_LOCK_H_

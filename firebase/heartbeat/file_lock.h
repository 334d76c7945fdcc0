#ifndef FIREBASE_HEARTBEAT_FILE_LOCK_H_
#define FIREBASE_HEARTBEAT_FILE_LOCK_H_

// Errors: nothing throws or logs; a lock that could not be had leaves the object unlocked and
// says why in `error_text()`.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "firebase/support/filesystem.h"

namespace firebase {

// An exclusive advisory lock on a lock file, held from construction until destruction: every
// process (and every thread) that takes a `FileLock` on the same path waits for the others.
// It guards one load-modify-save of a stored file that other processes may run too. The lock
// file itself is never written, replaced or removed by this code, so the lock stays on the one
// file all of them open (`LockFileEx` on Windows, `flock` elsewhere; released by the system
// when the process ends, however it ends). Should someone else remove or replace it, a lock
// taken on the old file is given back and taken again on the file now at the path, and
// `IsCurrent` tells a holder that its file is gone. Owned by the code that runs the guarded
// step, on one thread.
//
// Waiting is the system's own, so waiters take turns with a holder that locks again at once.
// As neither system limits such a wait in time, a busy lock is waited for on a thread of its
// own: one per lock path and process, shared by every `FileLock` of the process that waits for
// that path, and kept waiting after they gave up, so that the next wait takes it over rather
// than adding a thread and a descriptor. It hands the lock to a waiter or, with none left,
// gives it back at once and ends. A wait takes it over only while it waits on the file now at
// the path: one left waiting on a lock file that was removed or replaced meanwhile (whose
// holder may never let go) is left to end by itself, and the wait gets a thread of its own.
class FileLock {
 public:
  // Creates the lock file if it is missing (never through a symbolic link) and waits up to
  // `timeout_ms` for the lock (0: only tries).
  FileLock(const NativeString& path, int timeout_ms);
  ~FileLock();

  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool locked() const { return locked_; }
  // Whether the lock is held and its file is still the one at the path: false once the lock
  // file was removed or replaced, when another process may hold the lock of the new one.
  bool IsCurrent() const;
  // Why the lock is not held: the file could not be opened, or others held it too long.
  const std::string& error_text() const { return error_text_; }

#if defined(_WIN32)
  using Handle = void*;  // HANDLE of the lock file.
#else
  using Handle = int;  // Descriptor of the lock file.
#endif
  enum class Outcome { kLocked, kBusy, kFailed };
  // Which file a handle is open on: the same for every handle of one file.
  struct FileIdentity {
    uint64_t volume = 0;
    uint64_t index = 0;
    bool operator==(const FileIdentity& other) const {
      return volume == other.volume && index == other.index;
    }
  };

  // The system's side, in file_lock_windows.cpp / file_lock_posix.cpp. `Open` returns false
  // with `*error` set when the file cannot be opened; `Lock` takes the lock, waiting as long as
  // it takes when `wait` is true (kBusy only without waiting; kFailed with `*error` set).
  // `IsAtPath` tells whether the open file is the one now at `path` (same file identity);
  // `IdentityOf` reads the identity of the open file, false when the system does not tell.
  static bool Open(const NativeString& path, Handle* handle, std::string* error);
  static Outcome Lock(Handle handle, bool wait, std::string* error);
  static void Unlock(Handle handle);
  static void Close(Handle handle);
  static bool IsAtPath(Handle handle, const NativeString& path);
  static bool IdentityOf(Handle handle, FileIdentity* identity);

 private:
  // Waits for the lock of the file `busy` (found locked by others at the path; none when its
  // identity is not known) through the path's waiting thread until `deadline`; true with
  // `*handle` open and locked, false with `error_text_` set.
  bool WaitForTurn(const std::optional<FileIdentity>& busy,
                   std::chrono::steady_clock::time_point deadline, int timeout_ms, Handle* handle);

  NativeString path_;
  Handle handle_{};
  bool locked_ = false;
  std::string error_text_;
};

}  // namespace firebase

#endif  // FIREBASE_HEARTBEAT_FILE_LOCK_H_

#ifndef FIREBASE_HEARTBEAT_HEARTBEAT_STORAGE_H_
#define FIREBASE_HEARTBEAT_HEARTBEAT_STORAGE_H_

// Errors: nothing throws; a failed operation returns false and logs its error, with the
// system's reason where there is one, through the app's logger, once per failure.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "firebase/core/logger.h"
#include "firebase/heartbeat/heartbeat_log.h"
#include "firebase/support/filesystem.h"

namespace firebase {

class FileLock;

// Keeps one app's logged heartbeats in a file of its own: "heartbeats-" and the app's storage
// key (without the characters / \ ? % * : | " < > . , ; =) in the folder "firebase-heartbeat"
// of the local application-data folder. The file holds one buffer of heartbeat_file.fbs
// (see heartbeat_log.h) and is read and written whole.
//
// Owned by the app's heartbeat controller; built on the thread that creates the app, then
// used only by the controller's worker, one operation at a time.
//
// Other processes of the same app (a second instance of the program) share the file. Every
// operation runs under an advisory lock on the file's name with ".lock" (a `FileLock`, waited
// for at most `kLockWaitMilliseconds`; the operation fails when it is not had), so that one
// process's load-modify-save never overlaps another's: use `Update` for one.
//
// Saving never leaves a partly written file in place: the new buffer goes to a temporary file
// of its own beside it (the file's name, ".tmp-" and a unique part; no storage key can produce
// such a name because keys lose their full stops), created exclusively and never through a
// link, reaches the disk, and then replaces the file in one step. Only when the system refuses
// that step (on Windows while another process has the file open) is the file rewritten in
// place; never when the temporary file could not be made or written, which leaves the file as
// it was. Temporary files left by a process that died while saving are removed by the first
// operation of a later process.
//
// What is written is bounded (`kMaxWrittenSize`): when a record would take more, the user
// agents whose newest date is oldest are left out until it fits (see `BudgetRanking`).
//
// A non-empty file that does not verify, would decode into more than `kMaxDecodedSize`, or is
// larger than `kMaxFileSize`, is not written over: it is moved aside to the file's name with
// ".damaged-", the UTC time and, after the first, a number one above that of every copy kept
// ("-2", "-3", ...), and logged, and the history starts anew. The copies are aged by that
// number, never by the time a clock wrote into the name, and the `kDamagedCopiesKept` newest
// stay: the copy just made is never the one removed, and no name is used twice.
//
// A file that someone removed while the program runs (its folder too) is made again by the
// next operation, as construction makes it, and the history starts anew.
class HeartbeatStorage {
 public:
  // Files larger than this are not read: they are kept aside as damaged.
  static constexpr int64_t kMaxFileSize = 512000;
  // The most that a save writes: a quarter of what is read. Well under the read limit so that
  // an older build of the program sharing the file, which does not bound what it writes, can
  // add to it for a long while (a year of a new 1,000-byte user agent a day) before a load
  // refuses it; small enough that a save, which reads and rewrites the whole file, stays cheap.
  // It still holds about 190 user agents with 30 dates each.
  static constexpr int64_t kMaxWrittenSize = 128000;
  // How many copies of damaged files are kept beside the file.
  static constexpr int kDamagedCopiesKept = 3;
  // How long an operation waits for another process's operation on the same file.
  static constexpr int kLockWaitMilliseconds = 5000;

  // Finds the file's path (creating its folder) and makes sure the file exists. A folder that
  // cannot be found or made is logged and leaves the path empty: every later operation then
  // fails to open the file. `logger` must outlive the storage.
  HeartbeatStorage(const std::string& storage_key, const LoggerBase& logger);

  HeartbeatStorage(const HeartbeatStorage&) = delete;
  HeartbeatStorage& operator=(const HeartbeatStorage&) = delete;

  // How a save that has to leave user agents out ranks them: the user agents whose newest
  // date is oldest go first (the byte-wise first among equals).
  struct BudgetRanking {
    // Dates after this one ("%Y-%m-%d": the day after today) can only come from a clock that
    // was wrong, and do not make a user agent recent: one with no other date goes first.
    // Empty: every date counts.
    std::string latest_true_date;
    // The user agent being recorded: left out only when it alone takes more than the budget.
    std::optional<std::string> kept_agent;
  };

  // Reads the file into `*log`. True when the file could be read: `*log` then holds its
  // content, or an empty record when the file is empty, was damaged (and has been moved
  // aside) or had been removed (and has been made again). False, with `*log` unchanged, when
  // it could not (logged).
  [[nodiscard]] bool Load(HeartbeatLog* log) const;

  // Replaces the file's content with `log`. True when the whole buffer was written.
  [[nodiscard]] bool Save(const HeartbeatLog& log, const BudgetRanking& ranking = {}) const;

  // Loads the file, lets `change` modify the record, and saves it when `change` returns true,
  // all under the lock. True when the record was loaded and, if `change` asked, saved. An
  // exception thrown by `change` is logged and fails the operation.
  [[nodiscard]] bool Update(const std::function<bool(HeartbeatLog* log)>& change,
                            const BudgetRanking& ranking = {}) const;

  // From now on, lock waits end at `deadline` at the latest (a shutdown that must not wait a
  // full lock wait per pending operation). Any thread may call it.
  void LimitLockWaitsUntil(std::chrono::steady_clock::time_point deadline);

  // The file's path; empty when no folder could be found.
  const NativeString& file_path() const { return file_path_; }

  // "heartbeats-" and `storage_key` without the characters that file names cannot hold.
  static std::string FileNameForKey(const std::string& storage_key);

  // Removes the temporary files in `folder` that processes which died while saving left
  // behind, each only while its heartbeat file's lock is free. A storage calls it for its
  // folder before its first operation, once per folder and process.
  static void RemoveLeftoverTemporaryFiles(const NativeString& folder);

 private:
  // The steps of the operations, run while the lock is held.
  bool LoadLocked(HeartbeatLog* log) const;
  bool SaveLocked(const HeartbeatLog& log, const BudgetRanking& ranking,
                  const FileLock& lock) const;
  // Makes the file's folder again when someone removed it (the lock file lives there).
  void MakeFolderIfRemoved() const;
  // Moves a file that does not verify out of the way, beside the copies kept before; false
  // (logged) when it cannot.
  bool KeepDamagedFile() const;
  // Removes the oldest damaged copies beyond `kDamagedCopiesKept` (logged), never `newest`.
  void RemoveOldDamagedCopies(const NativeString& newest) const;
  // Writes `bytes` to a new temporary file; empty (logged) when that fails.
  NativeString WriteTemporaryFile(const std::vector<uint8_t>& bytes) const;
  bool SaveInPlace(const std::vector<uint8_t>& bytes) const;
  // Takes the lock file's lock; null (logged) when it is not had in time.
  std::unique_ptr<FileLock> Lock() const;
  // Calls `RemoveLeftoverTemporaryFiles` for the folder of `file_path`, once per folder and
  // process.
  static void RemoveLeftoverTemporaryFilesOnce(const NativeString& file_path);
  std::string Utf8Path() const;

  NativeString file_path_;
  const LoggerBase* logger_;
  // Steady-clock milliseconds at which lock waits end; 0: no limit but their own.
  std::atomic<int64_t> lock_deadline_ms_{0};
};

}  // namespace firebase

#endif  // FIREBASE_HEARTBEAT_HEARTBEAT_STORAGE_H_

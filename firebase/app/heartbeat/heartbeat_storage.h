#ifndef FIREBASE_APP_HEARTBEAT_HEARTBEAT_STORAGE_H_
#define FIREBASE_APP_HEARTBEAT_HEARTBEAT_STORAGE_H_

// Errors: nothing throws; a failed operation returns false and logs its error through the
// app's logger.

#include <cstdint>
#include <string>

#include "firebase/app/heartbeat/heartbeat_log.h"
#include "firebase/app/logger.h"
#include "firebase/support/filesystem.h"

namespace firebase {

// Keeps one app's logged heartbeats in a file of its own: "heartbeats-" and the app's storage
// key (without the characters / \ ? % * : | " < > . , ; =) in the folder "firebase-heartbeat"
// of the local application-data folder. The file holds one buffer of heartbeat_file.fbs
// (see heartbeat_log.h) and is read and written whole.
//
// Owned by the app's heartbeat controller; built on the thread that creates the app, then
// used only by the controller's worker, one operation at a time. It has no lock: other
// processes of the same app share the file without coordination.
//
// Saving never leaves a partly written file in place: the new buffer goes to a temporary file
// beside it (the file's name and ".tmp", which no storage key can produce because keys lose
// their full stops), reaches the disk, and then replaces the file in one step. Only when the
// system refuses that step (on Windows while another process has the file open) is the file
// rewritten in place. A temporary file left by a crash is overwritten by the next save.
class HeartbeatStorage {
 public:
  // Files larger than this are refused rather than read.
  static constexpr int64_t kMaxFileSize = 512000;

  // Finds the file's path (creating its folder) and makes sure the file exists. A folder that
  // cannot be found or made is logged and leaves the path empty: every later operation then
  // fails to open the file. `logger` must outlive the storage.
  HeartbeatStorage(const std::string& storage_key, const LoggerBase& logger);

  HeartbeatStorage(const HeartbeatStorage&) = delete;
  HeartbeatStorage& operator=(const HeartbeatStorage&) = delete;

  // Reads the file into `*log`. True when the file could be opened, sized and read: `*log`
  // then holds its content, or an empty record when the content is not a valid buffer. False,
  // with `*log` unchanged, when it could not (logged).
  [[nodiscard]] bool Load(HeartbeatLog* log) const;

  // Replaces the file's content with `log`. True when the whole buffer was written.
  [[nodiscard]] bool Save(const HeartbeatLog& log) const;

  // The file's path; empty when no folder could be found.
  const NativeString& file_path() const { return file_path_; }

  // "heartbeats-" and `storage_key` without the characters that file names cannot hold.
  static std::string FileNameForKey(const std::string& storage_key);

 private:
  // Writes `bytes` to the temporary file and puts it in the file's place. False when that
  // could not be done; `*write_failed` then tells whether the bytes failed to reach the
  // temporary file (rather than the file not opening or the replace being refused).
  bool SaveByReplacing(const std::vector<uint8_t>& bytes, bool* write_failed) const;
  bool SaveInPlace(const std::vector<uint8_t>& bytes) const;
  std::string Utf8Path() const;

  NativeString file_path_;
  const LoggerBase* logger_;
};

}  // namespace firebase

#endif  // FIREBASE_APP_HEARTBEAT_HEARTBEAT_STORAGE_H_

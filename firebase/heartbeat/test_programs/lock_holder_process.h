#ifndef FIREBASE_HEARTBEAT_TEST_PROGRAMS_LOCK_HOLDER_PROCESS_H_
#define FIREBASE_HEARTBEAT_TEST_PROGRAMS_LOCK_HOLDER_PROCESS_H_

// The test's side of heartbeat_lock_holder (HEARTBEAT_LOCK_HOLDER names the program): another
// process that holds a lock file's lock while a test asks it to. For tests only.

#include <chrono>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "firebase/heartbeat/test_programs/signal_file.h"
#include "testing/spawned_process.h"
#include "testing/temp_dir.h"

namespace firebase {

class LockHolderProcess {
 public:
  // Starts the process for the lock file at `lock_path` (UTF-8); check `started()`.
  explicit LockHolderProcess(const std::string& lock_path)
      : process_(std::make_unique<testing_support::SpawnedProcess>(
            HEARTBEAT_LOCK_HOLDER, std::vector<std::string>{lock_path, folder_.Utf8Path()})) {}
  // Lets the process end, at the latest once the lock it holds is given back.
  ~LockHolderProcess() {
    Write("release-" + std::to_string(turn_), "");
    Write("stop", "");
    static_cast<void>(process_->Wait(60000));
  }
  LockHolderProcess(const LockHolderProcess&) = delete;
  LockHolderProcess& operator=(const LockHolderProcess&) = delete;

  bool started() const { return process_->started(); }

  // Asks the process to take the lock and hold it for `hold_ms` (or until `Release`); true
  // once it holds it.
  bool Hold(int hold_ms) {
    ++turn_;
    Write("hold-" + std::to_string(turn_), std::to_string(hold_ms));
    return WaitFor("held-" + std::to_string(turn_));
  }
  // Gives the lock of the last `Hold` back at once; true once it is given back.
  bool Release() {
    Write("release-" + std::to_string(turn_), "");
    return WaitUntilFreed();
  }
  // True once the lock of the last `Hold` is given back.
  bool WaitUntilFreed() { return WaitFor("freed-" + std::to_string(turn_)); }

 private:
  // Never throws: the destructor writes too.
  void Write(const std::string& name, const std::string& text) noexcept {
    try {
      SignalFile(folder_.path(), name, text);
    } catch (const std::exception&) {
      // The other side then waits in vain, and the test says so.
    }
  }
  bool WaitFor(const std::string& name) const {
    return WaitForFile(folder_.path() / name, std::chrono::seconds(60));
  }

  testing_support::TempDir folder_;
  int turn_ = 0;
  std::unique_ptr<testing_support::SpawnedProcess> process_;
};

}  // namespace firebase

#endif  // FIREBASE_HEARTBEAT_TEST_PROGRAMS_LOCK_HOLDER_PROCESS_H_

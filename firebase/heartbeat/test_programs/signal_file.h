#ifndef FIREBASE_HEARTBEAT_TEST_PROGRAMS_SIGNAL_FILE_H_
#define FIREBASE_HEARTBEAT_TEST_PROGRAMS_SIGNAL_FILE_H_

// How the heartbeat's process tests and their helper programs tell each other that a step is
// done: a file in a folder they share, which appears whole (written aside, then renamed) or not
// at all. For tests only; `SignalFile` throws std::filesystem::filesystem_error when the rename
// fails, `WaitForFile` reports a timeout as false.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace firebase {

// Makes `folder`/`name` appear, holding `text`.
inline void SignalFile(const std::filesystem::path& folder, const std::string& name,
                       const std::string& text = "1") {
  const std::filesystem::path part = folder / (name + ".part");
  std::ofstream(part) << text;
  std::filesystem::rename(part, folder / name);
}

// Waits until `file` exists, at most `timeout`; false when it did not appear.
inline bool WaitForFile(const std::filesystem::path& file, std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!std::filesystem::exists(file)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace firebase

#endif  // FIREBASE_HEARTBEAT_TEST_PROGRAMS_SIGNAL_FILE_H_

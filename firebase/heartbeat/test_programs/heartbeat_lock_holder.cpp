// Another process that holds a heartbeat lock file's lock when a test asks it to: a second
// instance of the program stuck in its operation. Commands are files in COMMAND_FOLDER, each
// written whole under its name (see lock_holder_process.h, the test's side):
//
//   heartbeat_lock_holder LOCK_PATH COMMAND_FOLDER
//
// For turn n = 1, 2, ...: waits for "hold-n", whose text is a number of milliseconds; takes the
// lock (waiting as long as it takes), writes "held-n", holds the lock for those milliseconds
// or until "release-n" appears, gives it back and writes "freed-n". Ends, with exit code 0,
// when "stop" appears while it waits for a command.

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "firebase/heartbeat/file_lock.h"
#include "firebase/heartbeat/test_programs/signal_file.h"
#include "firebase/support/filesystem.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void Signal(const fs::path& folder, const std::string& name) { firebase::SignalFile(folder, name); }

int Run(int argc, char** argv) {
  if (argc != 3) return 2;
  const firebase::NativeString lock_path = firebase::Utf8ToNative(argv[1]);
  const fs::path folder = fs::u8path(argv[2]);
  for (int turn = 1;; ++turn) {
    const std::string n = std::to_string(turn);
    while (!fs::exists(folder / ("hold-" + n))) {
      if (fs::exists(folder / "stop")) return 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    int hold_ms = 0;
    std::ifstream(folder / ("hold-" + n)) >> hold_ms;
    {
      const firebase::FileLock lock(lock_path, 600000);
      if (!lock.locked()) return 1;
      Signal(folder, "held-" + n);
      const Clock::time_point end = Clock::now() + std::chrono::milliseconds(hold_ms);
      while (Clock::now() < end && !fs::exists(folder / ("release-" + n))) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    Signal(folder, "freed-" + n);
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}

// The child of the many-process test: one of several processes of the same app that record
// into one heartbeat file at the same time. Each load-modify-save adds the next of its own
// dates under its own user agent, keeping the last three, and checks what it loaded: the
// history never comes back empty once it has saved, and its own dates are the ones it saved
// last (another process saving what it had loaded before would take them back).
//
//   heartbeat_record_child STORAGE_KEY CHILD_NUMBER SAVES START_FILE RESULT_FILE
//
// It starts saving once START_FILE exists, so that all children save at the same time, and
// writes "lost EMPTY_LOADS FAILED" counts to RESULT_FILE; exits 0 when all three are 0.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "firebase/core/log.h"
#include "firebase/core/logger.h"
#include "firebase/heartbeat/heartbeat_storage.h"

namespace {

// The child's `number`-th date, a text of the date's shape that sorts in saving order.
std::string DateOf(int number) {
  char text[16];
  std::snprintf(text, sizeof(text), "2024-%05d", number);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s STORAGE_KEY CHILD_NUMBER SAVES START_FILE RESULT_FILE\n",
                 argv[0]);
    return 2;
  }
  const std::string agent = "agent-" + std::string(argv[2]);
  const int saves = std::atoi(argv[3]);
  const std::filesystem::path start_file = std::filesystem::u8path(argv[4]);
  firebase::InstallSupportLogHook();
  firebase::Logger logger(&firebase::SystemLogger::GetInstance());
  const firebase::HeartbeatStorage storage(argv[1], logger);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!std::filesystem::exists(start_file)) {
    if (std::chrono::steady_clock::now() > deadline) return 3;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  int lost = 0, empty_loads = 0, failed = 0;
  std::vector<std::string> saved;  // What this child saved last, as it must load it again.
  for (int number = 1; number <= saves; ++number) {
    const std::vector<std::string> before = saved;
    const bool done = storage.Update([&](firebase::HeartbeatLog* log) {
      if (!saved.empty() && log->heartbeats.empty()) ++empty_loads;
      std::vector<std::string>& dates = log->heartbeats[agent];
      if (dates != saved) ++lost;
      dates.push_back(DateOf(number));
      if (dates.size() > 3) dates.erase(dates.begin());
      if (log->last_logged_date < dates.back()) log->last_logged_date = dates.back();
      saved = dates;
      return true;
    });
    if (!done) {
      ++failed;
      saved = before;  // What was not saved is not looked for.
    }
  }
  std::ofstream(std::filesystem::u8path(argv[5])) << lost << " " << empty_loads << " " << failed;
  return lost == 0 && empty_loads == 0 && failed == 0 ? 0 : 1;
}

// One of several instances of the program that record into one heartbeat file and hand its
// heartbeats out, day after day, in step with the test that starts them (a third process
// holds the lock on some days; see heartbeat_controller_processes_test.cpp):
//
//   heartbeat_hand_out_child STORAGE_KEY CHILD_NUMBER DAYS COMMAND_FOLDER RESULT_FILE
//
// For day n = 1 .. DAYS it waits for the file "record-n" in COMMAND_FOLDER, records day n
// (2024-01-01 and on), writes "recorded-n-CHILD"; waits for "hand-out-n", takes the stored
// heartbeats' payload (its throttle clock moved on by a day), appends each date in it to
// RESULT_FILE, one a line, and writes "handed-out-n-CHILD". Exits 0 when all went through.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>

#include "firebase/core/library_registry.h"
#include "firebase/core/log.h"
#include "firebase/core/logger.h"
#include "firebase/heartbeat/heartbeat_controller.h"
#include "firebase/heartbeat/heartbeat_controller_test_peer.h"
#include "firebase/heartbeat/test_programs/signal_file.h"
#include "firebase/support/semaphore.h"

namespace {

namespace fs = std::filesystem;

class SetDate : public firebase::DateProvider {
 public:
  void Set(const std::string& date) {
    std::lock_guard<std::mutex> hold(mutex_);
    date_ = date;
  }
  std::string CurrentDate() const override {
    std::lock_guard<std::mutex> hold(mutex_);
    return date_;
  }

 private:
  mutable std::mutex mutex_;
  std::string date_;
};

std::string DayOf(int n) {
  std::tm utc{};
  const std::time_t time =
      static_cast<std::time_t>(1704067200) + static_cast<std::time_t>(n - 1) * 86400;
  if (!firebase::internal::ToUtcCalendarTime(time, &utc)) {
    return std::string();
  }
  char text[16];
  std::strftime(text, sizeof(text), "%Y-%m-%d", &utc);
  return text;
}

bool WaitFor(const fs::path& file) {
  return firebase::WaitForFile(file, std::chrono::seconds(120));
}

void Signal(const fs::path& folder, const std::string& name) { firebase::SignalFile(folder, name); }

// "STEP-DAY-CHILD": the name of the file that says a child has done a day's step.
std::string Done(const char* step, const std::string& day, const std::string& child) {
  std::string name = step;
  name += '-';
  name += day;
  name += '-';
  name += child;
  return name;
}

int Run(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s STORAGE_KEY CHILD_NUMBER DAYS COMMAND_FOLDER RESULT_FILE\n",
                 argv[0]);
    return 2;
  }
  const std::string child = argv[2];
  const int days = std::atoi(argv[3]);
  const fs::path folder = fs::u8path(argv[4]);
  firebase::InstallSupportLogHook();
  firebase::RegisterLibrary(("instance-" + child).c_str(), "1.0", nullptr);
  firebase::Logger logger(&firebase::SystemLogger::GetInstance());
  SetDate dates;
  firebase::HeartbeatController controller(argv[1], logger, dates);
  int64_t now = 1704067200;
  firebase::HeartbeatControllerTestPeer::SetClock(controller, [&now] { return now; });
  std::ofstream result(fs::u8path(argv[5]));
  const std::regex date_pattern("\"([0-9]{4}-[0-9]{2}-[0-9]{2})\"");
  for (int day = 1; day <= days; ++day) {
    const std::string n = std::to_string(day);
    if (!WaitFor(folder / ("record-" + n))) return 3;
    dates.Set(DayOf(day));
    controller.RecordHeartbeat();
    if (!firebase::HeartbeatControllerTestPeer::WaitForTasks(controller, 60000)) return 4;
    Signal(folder, Done("recorded", n, child));

    if (!WaitFor(folder / ("hand-out-" + n))) return 3;
    now += 86400;
    const std::string json =
        firebase::HeartbeatController::DecodePayload(controller.TakeStoredHeartbeatsPayload());
    for (std::sregex_iterator match(json.begin(), json.end(), date_pattern), end; match != end;
         ++match) {
      result << (*match)[1] << "\n";
    }
    result.flush();
    Signal(folder, Done("handed-out", n, child));
  }
  result.close();
  return result ? 0 : 1;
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

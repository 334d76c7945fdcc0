// On Windows another process (a virus scanner, an indexer, a backup tool) may hold the
// heartbeat file open without delete sharing, which refuses its replace while it lasts.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "firebase/core/logger.h"
#include "firebase/heartbeat/heartbeat_storage.h"
#include "testing/app_data_folder.h"
#include "testing/log_capture.h"
#include "testing/spawned_process.h"
#include "testing/temp_dir.h"

namespace firebase {
namespace {

namespace fs = std::filesystem;

HeartbeatLog History(int days) {
  HeartbeatLog log;
  for (int day = 1; day <= days; ++day) {
    log.last_logged_date = "2024-03-" + std::string(day < 10 ? "0" : "") + std::to_string(day);
    log.heartbeats["fire-cpp/13.11.0"].push_back(log.last_logged_date);
  }
  return log;
}

// Held for a moment, the file is still replaced in one step; held for long, the save rewrites
// it in place after a bounded wait rather than waiting for the other process.
TEST(HeartbeatStorageWindowsTest, FileHeldOpenWithoutDeleteSharingIsReplacedOnceItIsFreed) {
  struct Case {
    int hold_ms;
    bool in_place;
  };
  for (const Case& c : {Case{50, false}, Case{2000, true}}) {
    SCOPED_TRACE(c.hold_ms);
    testing_support::ScopedAppDataFolder app_data;
    testing_support::TempDir work;
    testing_support::LogCapture log;
    Logger logger(&SystemLogger::GetInstance());
    HeartbeatStorage storage(".held", logger);
    ASSERT_TRUE(storage.Save(History(3)));
    const fs::path ready = work.path() / "ready";
    testing_support::SpawnedProcess opener(
        HEARTBEAT_FILE_OPENER,
        {NativeToUtf8(storage.file_path()), std::to_string(c.hold_ms), ready.u8string()});
    ASSERT_TRUE(opener.started());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(ready) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(fs::exists(ready));
    ASSERT_TRUE(storage.Save(History(9)));
    if (c.in_place) {
      EXPECT_EQ(opener.Wait(0), -1) << "the save did not wait for the other process to end";
    }
    HeartbeatLog loaded;
    ASSERT_TRUE(storage.Load(&loaded));
    EXPECT_EQ(loaded, History(9));
    const std::vector<std::string> warnings = log.Texts(kLogLevelWarning);
    EXPECT_EQ(warnings.size(), c.in_place ? 1u : 0u);
    for (const std::string& warning : warnings) {
      EXPECT_NE(warning.find("rewriting it in place"), std::string::npos) << warning;
    }
    EXPECT_TRUE(log.Texts(kLogLevelError).empty());
    EXPECT_EQ(opener.Wait(60000), 0);
  }
}

}  // namespace
}  // namespace firebase

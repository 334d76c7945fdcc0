// Several processes of one app (second and later instances of the program) record into the
// same heartbeat file at the same time: none of their records may be lost.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "firebase/core/logger.h"
#include "firebase/heartbeat/heartbeat_storage.h"
#include "testing/app_data_folder.h"
#include "testing/spawned_process.h"
#include "testing/temp_dir.h"

namespace firebase {
namespace {

namespace fs = std::filesystem;

constexpr char kKey[] = ".processes";
constexpr int kDefaultSaves = 1000;
constexpr int kPatienceMs = 600000;
// A process start under Wine costs far more than a native one: the Windows build tries the
// lock path with two.
#if defined(_WIN32)
constexpr int kProcessCounts[] = {2};
#else
constexpr int kProcessCounts[] = {2, 4, 8};
#endif

// TARVEL_HEARTBEAT_SAVES sets the saves per process (scripts/heartbeat-kill-check runs more).
int SaveCount() {
  const char* text = std::getenv("TARVEL_HEARTBEAT_SAVES");  // NOLINT(concurrency-mt-unsafe)
  const int saves = text != nullptr ? std::atoi(text) : 0;
  return saves > 0 ? saves : kDefaultSaves;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(HeartbeatStorageProcessesTest, ProcessesRecordingIntoOneFileLoseNothing) {
  const int saves = SaveCount();
  for (const int processes : kProcessCounts) {
    SCOPED_TRACE(std::to_string(processes) + " processes");
    // Reaches the children through the environment (or, on Windows, the shared Wine prefix).
    testing_support::ScopedAppDataFolder app_data(testing_support::MemoryFolder());
    testing_support::TempDir work;
    Logger logger(&SystemLogger::GetInstance());
    HeartbeatStorage storage(kKey, logger);
    const fs::path start_file = work.path() / "start";

    std::vector<std::unique_ptr<testing_support::SpawnedProcess>> children;
    for (int child = 0; child < processes; ++child) {
      children.push_back(std::make_unique<testing_support::SpawnedProcess>(
          HEARTBEAT_RECORD_CHILD,
          std::vector<std::string>{kKey, std::to_string(child), std::to_string(saves),
                                   start_file.u8string(),
                                   (work.path() / std::to_string(child)).u8string()}));
      ASSERT_TRUE(children.back()->started());
    }
    std::ofstream(start_file) << "go";
    int lost = 0, empty_loads = 0, failed = 0;
    for (int child = 0; child < processes; ++child) {
      EXPECT_EQ(children[child]->Wait(kPatienceMs), 0)
          << "child " << child << " (lost, empty loads, failed saves): "
          << ReadText(work.path() / std::to_string(child));
      int counts[3] = {0, 0, 0};
      std::ifstream(work.path() / std::to_string(child)) >> counts[0] >> counts[1] >> counts[2];
      lost += counts[0];
      empty_loads += counts[1];
      failed += counts[2];
    }
    std::printf("%d processes x %d saves: %d lost, %d empty loads, %d failed saves\n", processes,
                saves, lost, empty_loads, failed);

    HeartbeatLog log;
    ASSERT_TRUE(storage.Load(&log));
    ASSERT_EQ(log.heartbeats.size(), static_cast<size_t>(processes));
    char last[16];
    std::snprintf(last, sizeof(last), "2024-%05d", saves);
    EXPECT_EQ(log.last_logged_date, last);
    for (const auto& [agent, dates] : log.heartbeats) {
      ASSERT_FALSE(dates.empty()) << agent;
      EXPECT_EQ(dates.back(), last) << agent << " lost its last record";
    }
  }
}

}  // namespace
}  // namespace firebase

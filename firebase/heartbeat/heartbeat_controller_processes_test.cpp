// Two instances of the program record into one heartbeat file and hand its heartbeats out, day
// after day, while a third instance, stuck, holds the lock for 400 ms on most days: no day
// recorded may be lost, and none handed out twice.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "firebase/core/logger.h"
#include "firebase/heartbeat/heartbeat_storage.h"
#include "firebase/heartbeat/test_programs/lock_holder_process.h"
#include "firebase/heartbeat/test_programs/signal_file.h"
#include "testing/app_data_folder.h"
#include "testing/spawned_process.h"
#include "testing/temp_dir.h"

namespace firebase {
namespace {

namespace fs = std::filesystem;

constexpr char kKey[] = ".hand-outs";
constexpr int kInstances = 2;
// Longer than the 300 ms of `HeartbeatController::kHandOutWaitMilliseconds`, so a hand-out that
// starts as the hold begins gives up before the lock is free.
constexpr int kHoldMilliseconds = 400;

// TARVEL_HEARTBEAT_DAYS sets the days (scripts/heartbeat-kill-check runs more).
int DayCount() {
  const char* text = std::getenv("TARVEL_HEARTBEAT_DAYS");  // NOLINT(concurrency-mt-unsafe)
  // `atoi` gives 0 for text that is not a number, so an unset, unreadable, zero or negative
  // setting falls back to 6 days: held on 1, 2, 3, 5 and 6, free on day 4.
  const int days = text != nullptr ? std::atoi(text) : 0;
  return days > 0 ? days : 6;
}

void Signal(const fs::path& folder, const std::string& name) { firebase::SignalFile(folder, name); }

bool WaitFor(const fs::path& file) {
  return firebase::WaitForFile(file, std::chrono::seconds(120));
}

TEST(HeartbeatControllerProcessesTest, HandOutsBesideAStuckInstanceLoseNoDayAndGiveNoneTwice) {
  const int days = DayCount();
  testing_support::ScopedAppDataFolder app_data(testing_support::MemoryFolder());
  testing_support::TempDir work;
  Logger logger(&SystemLogger::GetInstance());
  HeartbeatStorage storage(kKey, logger);
  // The holder has to lock the very file that the storage locks; with another path the hold would
  // delay nobody and the test would prove nothing.
  LockHolderProcess holder(NativeToUtf8(storage.file_path()) + ".lock");
  ASSERT_TRUE(holder.started());

  std::vector<std::unique_ptr<testing_support::SpawnedProcess>> instances;
  for (int child = 0; child < kInstances; ++child) {
    instances.push_back(std::make_unique<testing_support::SpawnedProcess>(
        HEARTBEAT_HAND_OUT_CHILD,
        std::vector<std::string>{kKey, std::to_string(child), std::to_string(days), work.Utf8Path(),
                                 work.Utf8PathOf("result-" + std::to_string(child))}));
    ASSERT_TRUE(instances.back()->started());
  }
  int held_days = 0;
  for (int day = 1; day <= days; ++day) {
    const std::string n = std::to_string(day);
    // The day is part of every signal name, so a file left from an earlier day cannot satisfy a
    // later wait.
    Signal(work.path(), "record-" + n);
    // Both instances must have recorded before the lock is taken, or the hold would delay the
    // recordings as well as the hand-outs.
    for (int child = 0; child < kInstances; ++child) {
      ASSERT_TRUE(WaitFor(work.path() / ("recorded-" + n + "-" + std::to_string(child))));
    }
    // Held on three days of four, from before the hand-outs until after they gave up.
    const bool held = day % 4 != 0;
    if (held) {
      ++held_days;
      ASSERT_TRUE(holder.Hold(kHoldMilliseconds));
    }
    Signal(work.path(), "hand-out-" + n);
    for (int child = 0; child < kInstances; ++child) {
      ASSERT_TRUE(WaitFor(work.path() / ("handed-out-" + n + "-" + std::to_string(child))));
    }
    if (held) {
      // The next day's recordings must start with the lock free.
      ASSERT_TRUE(holder.WaitUntilFreed());
    }
  }
  std::vector<std::string> handed_out;
  for (int child = 0; child < kInstances; ++child) {
    // Each result is read after the wait for its process, which may still be writing until it
    // ends.
    EXPECT_EQ(instances[child]->Wait(120000), 0) << "instance " << child;
    std::ifstream result(work.path() / ("result-" + std::to_string(child)));
    for (std::string date; std::getline(result, date);) handed_out.push_back(date);
  }
  HeartbeatLog log;
  ASSERT_TRUE(storage.Load(&log));
  std::vector<std::string> all = handed_out;
  // A recorded day that nobody was handed is not lost as long as the file still has it.
  for (const auto& [agent, dates] : log.heartbeats)
    all.insert(all.end(), dates.begin(), dates.end());
  // `std::unique` drops only adjacent duplicates, so the dates have to be sorted first.
  std::sort(all.begin(), all.end());
  std::vector<std::string> distinct = all;
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  // The total alone would not do: if 6 days give 6 dates with day 3 missing and day 4 present
  // twice, 5 are distinct, so `twice` is 1 and `lost` is 1. A date both handed out and still in
  // the file counts as twice too.
  const int twice = static_cast<int>(all.size() - distinct.size());
  const int lost = days - static_cast<int>(distinct.size());
  std::printf(
      "%d instances x %d days, the lock held %d ms on %d days: %d days lost, %d handed out "
      "twice, %zu handed out, %zu left in the file\n",
      kInstances, days, kHoldMilliseconds, held_days, lost, twice, handed_out.size(),
      all.size() - handed_out.size());
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(twice, 0);
}

}  // namespace
}  // namespace firebase

#include "firebase/heartbeat/heartbeat_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "firebase/core/library_registry.h"
#include "firebase/core/logger.h"
#include "firebase/encodings/base64.h"
#include "firebase/encodings/gzip.h"
#include "firebase/heartbeat/heartbeat_controller_test_peer.h"
#include "firebase/heartbeat/test_programs/lock_holder_process.h"
#include "firebase/support/semaphore.h"
#include "testing/app_data_folder.h"
#include "testing/log_capture.h"
#include "testing/scoped_environment.h"
#include "testing/temp_dir.h"
#include "testing/thread_count.h"

namespace firebase {

namespace {

namespace fs = std::filesystem;
using testing_support::LogCapture;
using testing_support::ScopedAppDataFolder;

constexpr char kKey[] = ".__FIRAPP_DEFAULT";
constexpr char kAgentA[] = "agent-a/1.0";
constexpr char kAgentB[] = "agent-b/2.0";

// A date that the test sets; read on the controller's worker.
class FakeDateProvider : public DateProvider {
 public:
  void Set(const std::string& date) {
    std::lock_guard<std::mutex> lock(mutex_);
    date_ = date;
  }
  std::string CurrentDate() const override {
    std::lock_guard<std::mutex> lock(mutex_);
    return date_;
  }

 private:
  mutable std::mutex mutex_;
  std::string date_ = "2024-03-07";
};

// The day's date for day `n` of March 2024 onward, as the real provider writes it.
std::string Day(int n) {
  std::tm date{};
  date.tm_year = 124;
  date.tm_mon = 2;
  date.tm_mday = n;
  std::mktime(&date);  // Normalises days past the end of the month.
  char text[16];
  std::strftime(text, sizeof(text), "%Y-%m-%d", &date);
  return text;
}

// The date `n` days after 2024-03-01, in UTC.
std::string DayFromMarch2024(int n) {
  std::tm utc{};
  EXPECT_TRUE(internal::ToUtcCalendarTime(
      static_cast<std::time_t>(1709251200) + static_cast<std::time_t>(n) * 86400, &utc));
  char text[16];
  std::strftime(text, sizeof(text), "%Y-%m-%d", &utc);
  return text;
}

// Every date in the JSON text of a payload, in its order.
std::vector<std::string> DatesIn(const std::string& payload) {
  const std::string json = HeartbeatController::DecodePayload(payload);
  std::vector<std::string> dates;
  const std::regex date("\"([0-9]{4}-[0-9]{2}-[0-9]{2})\"");
  for (std::sregex_iterator match(json.begin(), json.end(), date), end; match != end; ++match) {
    dates.push_back((*match)[1]);
  }
  return dates;
}

class HeartbeatControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DeleteLibraryRegistry();
    UseAgent(kAgentA);
  }
  void TearDown() override { DeleteLibraryRegistry(); }

  static void UseAgent(const std::string& agent) {
    DeleteLibraryRegistry();
    const size_t slash = agent.find('/');
    RegisterLibrary(agent.substr(0, slash).c_str(), agent.substr(slash + 1).c_str(), nullptr);
  }

  std::unique_ptr<HeartbeatController> NewController() {
    return std::make_unique<HeartbeatController>(kKey, logger_, dates_);
  }

  // Records once on `controller` and waits until the task is done.
  static void Record(HeartbeatController& controller) {
    controller.RecordHeartbeat();
    ASSERT_TRUE(HeartbeatControllerTestPeer::WaitForTasks(controller));
  }

  HeartbeatLog Stored() {
    HeartbeatLog log;
    EXPECT_TRUE(HeartbeatStorage(kKey, logger_).Load(&log));
    return log;
  }
  void Store(const HeartbeatLog& log) { ASSERT_TRUE(HeartbeatStorage(kKey, logger_).Save(log)); }
  fs::path File() const {
    return app_data_.path() / "firebase-heartbeat" / "heartbeats-__FIRAPP_DEFAULT";
  }
  std::string LockPath() const {
    return app_data_.Utf8Path() + "/firebase-heartbeat/heartbeats-__FIRAPP_DEFAULT.lock";
  }

  ScopedAppDataFolder app_data_;
  LogCapture log_;
  Logger logger_{&SystemLogger::GetInstance()};
  FakeDateProvider dates_;
};

TEST_F(HeartbeatControllerTest, FirstRecordingStoresTodayForTheCurrentUserAgent) {
  auto controller = NewController();
  Record(*controller);
  HeartbeatLog expected;
  expected.last_logged_date = "2024-03-07";
  expected.heartbeats[kAgentA] = {"2024-03-07"};
  EXPECT_EQ(Stored(), expected);
  EXPECT_TRUE(log_.Texts(kLogLevelError).empty());
}

// The app may go right after it recorded, whatever its worker was doing: that day still
// reaches the file. Idle: the worker sleeps with nothing to do; ended: it has gone for want of
// work and the recording starts a new one.
TEST_F(HeartbeatControllerTest, RecordingRightBeforeDestructionReachesTheFile) {
  struct Case {
    const char* name;
    int wait_ms;
  };
  const Case cases[] = {
      {"worker busy a moment ago", 0},
      {"worker idle", Scheduler::kIdleMilliseconds / 10},
      {"worker ended", Scheduler::kIdleMilliseconds * 3},
  };
  int day = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto controller = NewController();
    dates_.Set(Day(day));
    Record(*controller);
    std::this_thread::sleep_for(std::chrono::milliseconds(c.wait_ms));
    dates_.Set(Day(++day));
    controller->RecordHeartbeat();
    controller.reset();
    EXPECT_EQ(Stored().last_logged_date, Day(day));
    ++day;
  }
}

// Threads grow with the apps that are busy, not with the apps: once every controller has
// recorded and gone idle, the process has about as many threads as before they existed.
TEST_F(HeartbeatControllerTest, IdleControllersHoldNoThreads) {
  constexpr int kControllers = 1000;
  ScopedAppDataFolder in_memory(testing_support::MemoryFolder());
  const int before = testing_support::ThreadCount();
  ASSERT_GT(before, 0);
  std::vector<std::unique_ptr<HeartbeatController>> controllers;
  for (int i = 0; i < kControllers; ++i) {
    controllers.push_back(
        std::make_unique<HeartbeatController>("app-" + std::to_string(i), logger_, dates_));
    controllers.back()->RecordHeartbeat();
  }
  for (auto& controller : controllers) {
    ASSERT_TRUE(HeartbeatControllerTestPeer::WaitForTasks(*controller));
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (testing_support::ThreadCount() > before + 2 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_LE(testing_support::ThreadCount(), before + 2);
  // And each still works: the next recording runs on a new worker.
  dates_.Set(Day(30));
  for (int i = 0; i < kControllers; i += 100) Record(*controllers[i]);
  HeartbeatLog log;
  ASSERT_TRUE(HeartbeatStorage("app-900", logger_).Load(&log));
  EXPECT_EQ(log.last_logged_date, Day(30));
  EXPECT_EQ(log_.Texts(kLogLevelError), std::vector<std::string>{});
}

TEST_F(HeartbeatControllerTest, RecordingReturnsAtOnceAndRunsOnAnotherThread) {
  class GatedDates : public DateProvider {
   public:
    std::string CurrentDate() const override {
      thread = std::this_thread::get_id();
      static_cast<void>(
          gate->TimedWait(20000));  // Opened by the test; the bound only avoids a hang.
      return "2024-03-07";
    }
    std::shared_ptr<Semaphore> gate = std::make_shared<Semaphore>(0);
    mutable std::thread::id thread;
  } gated;
  HeartbeatController controller(kKey, logger_, gated);
  controller.RecordHeartbeat();
  EXPECT_EQ(Stored(), HeartbeatLog()) << "nothing is recorded while the task waits";
  gated.gate->Post();
  ASSERT_TRUE(HeartbeatControllerTestPeer::WaitForTasks(controller));
  EXPECT_NE(gated.thread, std::this_thread::get_id());
  EXPECT_EQ(Stored().last_logged_date, "2024-03-07");
}

TEST_F(HeartbeatControllerTest, SecondRecordingOfTheDayStopsAtTheCacheWithoutReading) {
  auto controller = NewController();
  Record(*controller);
  const HeartbeatLog first = Stored();
  // A file that cannot be read, nor replaced, shows whether the second recording touches it:
  // any load or save would fail and log.
  fs::remove(File());
  fs::create_directory(File());
  Record(*controller);
  EXPECT_EQ(log_.Texts(kLogLevelError), std::vector<std::string>{});
  EXPECT_TRUE(fs::is_directory(File()));
  EXPECT_TRUE(fs::is_empty(File()));

  // The cache holds back that day only: the next one is recorded beside the first.
  fs::remove(File());
  Store(first);
  dates_.Set("2024-03-08");
  Record(*controller);
  EXPECT_EQ(Stored().heartbeats.at(kAgentA),
            (std::vector<std::string>{"2024-03-07", "2024-03-08"}));
}

TEST_F(HeartbeatControllerTest, NewRunOnTheSameDayStopsAtTheFile) {
  Record(*NewController());
  UseAgent(kAgentB);
  Record(*NewController());
  HeartbeatLog expected;
  expected.last_logged_date = "2024-03-07";
  expected.heartbeats[kAgentA] = {"2024-03-07"};
  EXPECT_EQ(Stored(), expected) << "one heartbeat per day, for the first user agent";
}

// Back by a day at most: a time zone or a clock set right again.
TEST_F(HeartbeatControllerTest, ClockMovedBackAddsNothingAndCachesTheFilesDate) {
  HeartbeatLog later;
  later.last_logged_date = "2024-03-10";
  later.heartbeats[kAgentA] = {"2024-03-10"};
  Store(later);
  dates_.Set("2024-03-09");
  auto controller = NewController();
  Record(*controller);
  EXPECT_EQ(Stored(), later);

  // The file's date is now the cache: a day before it needs no reading.
  fs::remove(File());
  fs::create_directory(File());
  dates_.Set("2024-03-09");
  Record(*controller);
  EXPECT_TRUE(log_.Texts(kLogLevelError).empty());
  fs::remove(File());
  Store(later);

  dates_.Set("2024-03-11");
  Record(*controller);
  EXPECT_EQ(Stored().heartbeats.at(kAgentA),
            (std::vector<std::string>{"2024-03-10", "2024-03-11"}));
}

TEST_F(HeartbeatControllerTest, KeepsTheThirtyMostRecentDatesOfAUserAgent) {
  HeartbeatLog other;
  other.heartbeats[kAgentB] = {"2024-01-01", "2024-01-02"};
  Store(other);
  auto controller = NewController();
  std::vector<std::string> days;
  for (int n = 1; n <= 31; ++n) {
    days.push_back(Day(n));
    dates_.Set(days.back());
    Record(*controller);
  }
  HeartbeatLog stored = Stored();
  EXPECT_EQ(stored.last_logged_date, "2024-03-31");
  EXPECT_EQ(stored.heartbeats.at(kAgentA), std::vector<std::string>(days.begin() + 1, days.end()));
  EXPECT_EQ(stored.heartbeats.at(kAgentB), other.heartbeats.at(kAgentB));
}

TEST_F(HeartbeatControllerTest, NewUserAgentOnANewDayGetsItsOwnList) {
  auto controller = NewController();
  Record(*controller);
  UseAgent(kAgentB);
  dates_.Set("2024-03-08");
  Record(*controller);
  HeartbeatLog expected;
  expected.last_logged_date = "2024-03-08";
  expected.heartbeats[kAgentA] = {"2024-03-07"};
  expected.heartbeats[kAgentB] = {"2024-03-08"};
  EXPECT_EQ(Stored(), expected);
}

TEST_F(HeartbeatControllerTest, FailedLoadLeavesTheFileAloneAndTheNextRecordingTriesAgain) {
  auto controller = NewController();
  fs::remove(File());
  fs::create_directory(File());
  Record(*controller);
  EXPECT_TRUE(fs::is_directory(File()));
  EXPECT_EQ(log_.Texts(kLogLevelError).size(), 1u);

  fs::remove(File());
  std::ofstream(File(), std::ios::binary);
  Record(*controller);
  EXPECT_EQ(Stored().heartbeats.at(kAgentA), std::vector<std::string>{"2024-03-07"});
}

// A new, long user agent every day (an app that puts its build into it) for ten years: the
// file never grows past what every load reads, and every day is recorded.
TEST_F(HeartbeatControllerTest, TenYearsOfANewLongUserAgentEachDayKeepRecording) {
  testing_support::ScopedAppDataFolder in_memory(testing_support::MemoryFolder());
  const fs::path file = in_memory.path() / "firebase-heartbeat" / "heartbeats-__FIRAPP_DEFAULT";
  auto controller = NewController();
  uintmax_t largest = 0;
  int days_not_recorded = 0;
  constexpr int kDays = 3650;
  for (int day = 0; day < kDays; ++day) {
    const std::string agent = "build-" + std::to_string(day) + "/" + std::string(990, 'v');
    UseAgent(agent);
    const std::string today = DayFromMarch2024(day);
    dates_.Set(today);
    Record(*controller);
    largest = std::max<uintmax_t>(largest, fs::file_size(file));
    if (day % 73 == 0 || day == kDays - 1) {
      HeartbeatLog log;
      ASSERT_TRUE(HeartbeatStorage(kKey, logger_).Load(&log)) << today;
      if (log.last_logged_date != today) ++days_not_recorded;
      ASSERT_EQ(log.heartbeats.count(agent), 1u) << today;
      EXPECT_EQ(log.heartbeats.at(agent), std::vector<std::string>{today});
    }
  }
  std::printf("%d days of a new 1,000-byte user agent: largest file %ju bytes\n", kDays, largest);
  EXPECT_EQ(days_not_recorded, 0);
  EXPECT_LE(largest, static_cast<uintmax_t>(HeartbeatStorage::kMaxFileSize / 2));
  EXPECT_TRUE(log_.Texts(kLogLevelError).empty());
}

// A run whose clock was years ahead left its date in the file: the days after it, with the
// clock right again, are recorded all the same, and the mistake is logged once.
TEST_F(HeartbeatControllerTest, StoredDateMoreThanADayAheadIsAClockErrorAndTodayIsRecorded) {
  HeartbeatLog ahead;
  ahead.last_logged_date = "2999-06-01";
  ahead.heartbeats[kAgentA] = {"2024-02-27", "2999-06-01"};
  Store(ahead);
  auto controller = NewController();
  for (int day = 1; day <= 30; ++day) {
    dates_.Set(Day(day));
    Record(*controller);
    ASSERT_EQ(Stored().last_logged_date, Day(day));
  }
  EXPECT_EQ(Stored().heartbeats.at(kAgentA).size(), 30u);
  int clock_warnings = 0;
  for (const std::string& warning : log_.Texts(kLogLevelWarning)) {
    if (warning.find("2999-06-01") != std::string::npos) ++clock_warnings;
  }
  EXPECT_EQ(clock_warnings, 1);

  // A new run that finds the date in the file again records too (once per day).
  Store(ahead);
  dates_.Set(Day(31));
  auto next_run = NewController();
  Record(*next_run);
  Record(*next_run);
  EXPECT_EQ(Stored().last_logged_date, Day(31));
  EXPECT_EQ(Stored().heartbeats.at(kAgentA),
            (std::vector<std::string>{"2024-02-27", Day(31), "2999-06-01"}))
      << "oldest first";
}

// An older build let the file grow past what a save writes, with user agents that a clock
// years ahead dated: they are not the ones seen most recently, and the day being recorded is
// never the one left out.
TEST_F(HeartbeatControllerTest, WriteBudgetNeverLeavesOutTodayForAgentsDatedAhead) {
  HeartbeatLog grown;
  for (int agent = 0; agent < 260; ++agent) {
    std::vector<std::string>& dates = grown.heartbeats["fire-" + std::to_string(agent) + "/1.0"];
    for (int day = 0; day < 30; ++day) dates.push_back(DayFromMarch2024(2500 + agent * 30 + day));
    grown.last_logged_date = std::max(grown.last_logged_date, dates.back());
  }
  ASSERT_LT(grown.heartbeats.begin()->second.front(), "2031-02-01");
  ASSERT_GT(grown.heartbeats.begin()->second.front(), "2031-01-01");
  {
    const std::vector<uint8_t> bytes = EncodeHeartbeatLog(grown);
    ASSERT_GT(static_cast<int64_t>(bytes.size()), HeartbeatStorage::kMaxWrittenSize);
    ASSERT_LT(static_cast<int64_t>(bytes.size()), HeartbeatStorage::kMaxFileSize);
    fs::create_directories(File().parent_path());
    std::ofstream(File(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  dates_.Set("2027-01-03");
  auto controller = NewController();
  Record(*controller);
  const HeartbeatLog stored = Stored();
  EXPECT_EQ(stored.last_logged_date, "2027-01-03");
  ASSERT_EQ(stored.heartbeats.count(kAgentA), 1u) << "today's heartbeat was left out";
  EXPECT_EQ(stored.heartbeats.at(kAgentA), std::vector<std::string>{"2027-01-03"});
  EXPECT_LE(static_cast<int64_t>(fs::file_size(File())), HeartbeatStorage::kMaxWrittenSize);
}

// A cleaner emptied the folder while the program ran: the next day is recorded all the same.
TEST_F(HeartbeatControllerTest, RecordingAfterTheFileWasRemovedMakesItAgain) {
  auto controller = NewController();
  Record(*controller);
  for (const auto& entry : fs::directory_iterator(File().parent_path())) fs::remove(entry.path());
  dates_.Set("2024-03-08");
  Record(*controller);
  HeartbeatLog expected;
  expected.last_logged_date = "2024-03-08";
  expected.heartbeats[kAgentA] = {"2024-03-08"};
  EXPECT_EQ(Stored(), expected);
  fs::remove_all(File().parent_path());
  dates_.Set("2024-03-09");
  Record(*controller);
  expected.last_logged_date = "2024-03-09";
  expected.heartbeats[kAgentA] = {"2024-03-09"};
  EXPECT_EQ(Stored(), expected);
  EXPECT_EQ(log_.Texts(kLogLevelError), std::vector<std::string>{});
}

// The payload hand-out empties the file but keeps its last date; not one that a wrong clock
// wrote, which would keep the next days from being recorded. Nor does it hand that date out.
TEST_F(HeartbeatControllerTest, PayloadHandOutDoesNotKeepADateFarAhead) {
  HeartbeatLog ahead;
  ahead.last_logged_date = "2999-06-01";
  ahead.heartbeats[kAgentA] = {"2024-03-05", "2999-06-01"};
  ahead.heartbeats[kAgentB] = {"2024-03-06"};
  Store(ahead);
  auto controller = NewController();
  EXPECT_EQ(DatesIn(controller->TakeStoredHeartbeatsPayload()),
            (std::vector<std::string>{"2024-03-05", "2024-03-06"}));
  EXPECT_EQ(Stored().last_logged_date, "2024-03-06");
  Record(*controller);
  EXPECT_EQ(Stored().heartbeats.at(kAgentA), std::vector<std::string>{"2024-03-07"});
}

// Another instance holds the lock while this one goes: the tasks that are due still run, but
// the window closes after about one lock wait, not one per task.
TEST_F(HeartbeatControllerTest, DestructionWaitsForAnotherInstancesLockOnceNotPerTask) {
  LockHolderProcess holder(LockPath());
  ASSERT_TRUE(holder.started());
  auto controller = NewController();
  ASSERT_TRUE(holder.Hold(600000));
  for (int day = 1; day <= 3; ++day) {
    dates_.Set(Day(day));
    controller->RecordHeartbeat();
  }
  const auto start = std::chrono::steady_clock::now();
  controller.reset();
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  std::printf("destroying a controller with 3 queued tasks beside a held lock: %lld ms\n",
              static_cast<long long>(took.count()));
  EXPECT_LT(took, std::chrono::milliseconds(HeartbeatStorage::kLockWaitMilliseconds + 2500));
  EXPECT_EQ(log_.Texts(kLogLevelError).size(), 3u) << "each due task ran, and failed";
}

TEST_F(HeartbeatControllerTest, DestroyingRightAfterRecordingStillRecords) {
  for (int round = 0; round < 20; ++round) {
    fs::remove(File());
    // The controller goes at the end of the statement; its due task must run first.
    NewController()->RecordHeartbeat();
    ASSERT_EQ(Stored().last_logged_date, "2024-03-07") << "round " << round;
  }
}

// ---- hand-outs ----

class HeartbeatHandOutTest : public HeartbeatControllerTest {
 protected:
  // A controller whose throttle clock the test moves.
  std::unique_ptr<HeartbeatController> NewController() {
    auto controller = HeartbeatControllerTest::NewController();
    HeartbeatControllerTestPeer::SetClock(*controller, [this] { return now_.load(); });
    return controller;
  }
  void Advance(int64_t seconds) { now_ += seconds; }

  static HeartbeatLog TwoAgents() {
    HeartbeatLog log;
    log.last_logged_date = "2024-03-07";
    log.heartbeats["A"] = {"2024-03-05", "2024-03-07"};
    log.heartbeats["B/1.0 \"q\""] = {"2024-03-06"};
    return log;
  }
  static HeartbeatLog Reset(const HeartbeatLog& log) {
    HeartbeatLog reset;
    reset.last_logged_date = log.last_logged_date;
    return reset;
  }

  std::atomic<int64_t> now_{1700000000};
};

TEST_F(HeartbeatHandOutTest, PayloadHoldsEveryHeartbeatOnceAndResetsTheFile) {
  Store(TwoAgents());
  auto controller = NewController();
  const std::string payload = controller->TakeStoredHeartbeatsPayload();
  EXPECT_EQ(HeartbeatController::DecodePayload(payload),
            "{\"heartbeats\":[{\"agent\":\"A\",\"dates\":[\"2024-03-05\",\"2024-03-07\"]},"
            "{\"agent\":\"B/1.0 \\\"q\\\"\",\"dates\":[\"2024-03-06\"]}],\"version\":\"2\"}");
  EXPECT_EQ(
      payload.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
      std::string::npos)
      << payload;
  EXPECT_EQ(Stored(), Reset(TwoAgents()));

  // Heartbeats stored later on the same day wait for the next day.
  Store(TwoAgents());
  Advance(30);
  EXPECT_EQ(controller->TakeStoredHeartbeatsPayload(), "");
  EXPECT_EQ(Stored(), TwoAgents());
  dates_.Set("2024-03-08");
  Advance(30);
  EXPECT_NE(controller->TakeStoredHeartbeatsPayload(), "");
  EXPECT_EQ(Stored(), Reset(TwoAgents()));
}

TEST_F(HeartbeatHandOutTest, HandOutsWithinThirtySecondsGiveNothingAndLeaveTheFileAlone) {
  struct Case {
    const char* name;
    std::string (HeartbeatController::*hand_out)();
  };
  const Case cases[] = {{"payload", &HeartbeatController::TakeStoredHeartbeatsPayload},
                        {"today", &HeartbeatController::TakeTodaysUserAgent}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Store(TwoAgents());
    auto controller = NewController();
    EXPECT_NE(((*controller).*c.hand_out)(), "");
    for (int day = 8; day <= 9; ++day) {
      // Every day has something to hand out; only the throttle holds it back.
      dates_.Set(Day(day));
      HeartbeatLog next = TwoAgents();
      next.heartbeats["A"].push_back(Day(day));
      Store(next);
      Advance(29);
      EXPECT_EQ(((*controller).*c.hand_out)(), "") << Day(day);
      EXPECT_EQ(Stored(), next);
      Advance(1);
      EXPECT_NE(((*controller).*c.hand_out)(), "") << Day(day);
    }
    dates_.Set("2024-03-07");
  }
}

TEST_F(HeartbeatHandOutTest, NothingStoredGivesNothingAndTheFileIsNotRewritten) {
  HeartbeatLog empty_agents;
  empty_agents.last_logged_date = "2024-03-07";
  for (const HeartbeatLog& log : {HeartbeatLog(), empty_agents}) {
    Store(log);
    const auto old_time = fs::last_write_time(File()) - std::chrono::hours(48);
    fs::last_write_time(File(), old_time);
    auto controller = NewController();
    EXPECT_EQ(controller->TakeStoredHeartbeatsPayload(), "");
    EXPECT_EQ(controller->TakeTodaysUserAgent(), "");
    EXPECT_EQ(fs::last_write_time(File()), old_time);
    EXPECT_EQ(Stored(), log);
  }
  EXPECT_TRUE(log_.Texts(kLogLevelError).empty());
}

TEST_F(HeartbeatHandOutTest, TodaysUserAgentIsHandedOutOncePerDay) {
  auto controller = NewController();
  Record(*controller);
  EXPECT_EQ(controller->TakeTodaysUserAgent(), kAgentA);
  HeartbeatLog expected;
  expected.last_logged_date = "2024-03-07";
  expected.heartbeats[kAgentA] = {};
  EXPECT_EQ(Stored(), expected) << "the date goes, the agent stays";

  Advance(30);
  EXPECT_EQ(controller->TakeTodaysUserAgent(), "");
  // Today is recorded already: a recording does not bring the date back.
  Record(*controller);
  EXPECT_EQ(Stored(), expected);

  dates_.Set("2024-03-08");
  Record(*controller);
  Advance(30);
  EXPECT_EQ(controller->TakeTodaysUserAgent(), kAgentA);
}

TEST_F(HeartbeatHandOutTest, TodaysUserAgentIsTheFirstInOrderThatHasToday) {
  HeartbeatLog log;
  log.last_logged_date = "2024-03-07";
  log.heartbeats["a-old"] = {"2024-03-01"};
  log.heartbeats["b-today"] = {"2024-03-06", "2024-03-07"};
  log.heartbeats["c-today"] = {"2024-03-07"};
  Store(log);
  EXPECT_EQ(NewController()->TakeTodaysUserAgent(), "b-today");
  log.heartbeats["b-today"] = {"2024-03-06"};
  EXPECT_EQ(Stored(), log);
}

TEST_F(HeartbeatHandOutTest, NoTodaysUserAgentAfterThePayloadOfTheDay) {
  Store(TwoAgents());
  auto controller = NewController();
  EXPECT_NE(controller->TakeStoredHeartbeatsPayload(), "");
  HeartbeatLog today = TwoAgents();
  Store(today);
  EXPECT_EQ(controller->TakeTodaysUserAgent(), "");
  EXPECT_EQ(Stored(), today);
}

// What a hand-out that gave up would have taken stays in the file for the next one: nobody
// received it.
TEST_F(HeartbeatHandOutTest, LateTaskGivesNothingAndTakesNothing) {
  Store(TwoAgents());
  auto controller = NewController();
  auto gate = HeartbeatControllerTestPeer::BlockWorker(*controller);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(controller->TakeStoredHeartbeatsPayload(), "");
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(250));
  EXPECT_LT(waited, std::chrono::seconds(10));
  EXPECT_EQ(Stored(), TwoAgents()) << "the task has not run yet";

  gate->Post();
  ASSERT_TRUE(HeartbeatControllerTestPeer::WaitForTasks(*controller));
  EXPECT_EQ(Stored(), TwoAgents());
  Advance(30);
  EXPECT_NE(controller->TakeStoredHeartbeatsPayload(), "") << "the next hand-out has them";
  EXPECT_EQ(Stored(), Reset(TwoAgents()));
}

// Another instance holds the lock for 400 ms, longer than a hand-out waits, on some days: the
// hand-outs of those days give nothing and take nothing, so every day recorded is handed out
// once, by a later hand-out, or is still in the file.
TEST_F(HeartbeatHandOutTest, HandOutsBesideAnInstanceHoldingTheLockLoseNoDay) {
  LockHolderProcess holder(LockPath());
  ASSERT_TRUE(holder.started());
  auto controller = NewController();
  std::vector<std::string> handed_out;
  std::vector<std::string> recorded;
  for (int day = 1; day <= 8; ++day) {
    dates_.Set(Day(day));
    Record(*controller);
    recorded.push_back(Day(day));
    const bool held = day % 4 != 0;
    if (held) {
      ASSERT_TRUE(holder.Hold(400));
    }
    Advance(30);
    const std::vector<std::string> dates = DatesIn(controller->TakeStoredHeartbeatsPayload());
    handed_out.insert(handed_out.end(), dates.begin(), dates.end());
    if (held) {
      ASSERT_TRUE(holder.WaitUntilFreed());
    }
  }
  ASSERT_TRUE(HeartbeatControllerTestPeer::WaitForTasks(*controller));
  std::vector<std::string> all = handed_out;
  for (const auto& [agent, dates] : Stored().heartbeats) {
    all.insert(all.end(), dates.begin(), dates.end());
  }
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, recorded) << handed_out.size() << " handed out";
  EXPECT_FALSE(handed_out.empty()) << "the days without a holder hand out";
}

// One run whose clock was three days ahead for a day, then years ahead for another: the
// agent's dates stay unique and oldest first, and the payload gives each date once and none
// that the clock got wrong.
TEST_F(HeartbeatHandOutTest, DatesStayUniqueAndOldestFirstAndHandOutsGiveNoRepeatNorClockError) {
  auto controller = NewController();
  for (const char* day : {"2027-01-03", "2027-01-06", "2027-01-04", "2027-01-05", "2027-01-06",
                          "2999-01-01", "2027-01-07", "2027-01-08"}) {
    dates_.Set(day);
    Record(*controller);
  }
  const std::vector<std::string> stored = Stored().heartbeats.at(kAgentA);
  EXPECT_EQ(stored,
            (std::vector<std::string>{"2027-01-03", "2027-01-04", "2027-01-05", "2027-01-06",
                                      "2027-01-07", "2027-01-08", "2999-01-01"}));
  EXPECT_EQ(DatesIn(controller->TakeStoredHeartbeatsPayload()),
            (std::vector<std::string>{"2027-01-03", "2027-01-04", "2027-01-05", "2027-01-06",
                                      "2027-01-07", "2027-01-08"}));

  // A file an older build wrote, with a date twice and out of order: today's agent is handed
  // out, and the payload gives neither today again nor a repeat.
  HeartbeatLog older;
  older.last_logged_date = "2027-01-09";
  older.heartbeats[kAgentA] = {"2027-01-06", "2027-01-04", "2027-01-06",
                               "2027-01-09", "2027-01-09", "2999-01-01"};
  Store(older);
  dates_.Set("2027-01-09");
  auto next_run = NewController();
  EXPECT_EQ(next_run->TakeTodaysUserAgent(), kAgentA);
  Advance(30);
  EXPECT_EQ(DatesIn(next_run->TakeStoredHeartbeatsPayload()),
            (std::vector<std::string>{"2027-01-04", "2027-01-06"}));
}

TEST_F(HeartbeatHandOutTest, PayloadOverTheLimitIsEmptyAfterTheFileIsReset) {
  // Random agents and dates compress badly: far more than 1024 characters.
  std::mt19937 random(7);
  HeartbeatLog log;
  log.last_logged_date = "2024-03-07";
  for (int agent = 0; agent < 40; ++agent) {
    std::string name(24, ' ');
    for (char& c : name) c = static_cast<char>('a' + random() % 26);
    log.heartbeats[name] = {Day(1 + static_cast<int>(random() % 30))};
  }
  Store(log);
  EXPECT_EQ(NewController()->TakeStoredHeartbeatsPayload(), "");
  EXPECT_EQ(Stored(), Reset(log));
}

TEST(HeartbeatPayloadTest, PayloadTextsRoundTripAndLengthStaysWithinTheLimit) {
  HeartbeatLog log;
  log.heartbeats["agent"] = {"2024-03-07"};
  const std::string payload = HeartbeatController::EncodePayload(log);
  ASSERT_FALSE(payload.empty());
  EXPECT_EQ(payload.find('='), std::string::npos);
  EXPECT_EQ(
      HeartbeatController::DecodePayload(payload),
      "{\"heartbeats\":[{\"agent\":\"agent\",\"dates\":[\"2024-03-07\"]}],\"version\":\"2\"}");

  // The standard alphabet, with padding, is read too.
  std::string standard = payload;
  for (char& c : standard) c = c == '-' ? '+' : c == '_' ? '/' : c;
  while (standard.size() % 4 != 0) standard += '=';
  EXPECT_EQ(HeartbeatController::DecodePayload(standard),
            HeartbeatController::DecodePayload(payload));

  HeartbeatLog none;
  EXPECT_EQ(HeartbeatController::DecodePayload(HeartbeatController::EncodePayload(none)),
            "{\"heartbeats\":[],\"version\":\"2\"}");
}

TEST(HeartbeatPayloadTest, DecodingWhatIsNotAPayloadGivesNothing) {
  HeartbeatLog log;
  log.heartbeats["agent"] = {"2024-03-07"};
  const std::string payload = HeartbeatController::EncodePayload(log);
  std::string gzip_of_nothing;
  std::string bad_crc_payload;
  {
    std::string compressed;
    ASSERT_TRUE(DecodeBase64(payload, &compressed));
    compressed[compressed.size() - 6] ^= 1;  // In the CRC of the trailer.
    ASSERT_TRUE(EncodeBase64(compressed, &bad_crc_payload, true, false));
    ASSERT_TRUE(EncodeBase64(std::string("\x1f\x8b", 2), &gzip_of_nothing, true, false));
  }
  // A trailer announcing more than the decoder takes: 2 MiB of one letter.
  std::string large;
  {
    const std::string text(2 << 20, 'a');
    ZLib zlib;
    zlib.SetGzipHeaderMode();
    std::string compressed(ZLib::MaxCompressedSize(text.size()), '\0');
    size_t size = compressed.size();
    ASSERT_EQ(zlib.Compress(reinterpret_cast<uint8_t*>(&compressed[0]), &size,
                            reinterpret_cast<const uint8_t*>(text.data()), text.size()),
              ZLib::kOk);
    compressed.resize(size);
    ASSERT_TRUE(EncodeBase64(compressed, &large, true, false));
  }
  const std::string cases[] = {"",
                               "!",
                               "a",
                               payload + "A",
                               payload.substr(0, payload.size() - 4),
                               "aGVsbG8",  // "hello": base64, but not gzip
                               gzip_of_nothing,
                               bad_crc_payload,
                               large};
  for (const std::string& text : cases) {
    EXPECT_EQ(HeartbeatController::DecodePayload(text), "") << text.substr(0, 80);
  }
}

// The date of day `days` after 1970-01-01, counted out by months: not the arithmetic of the
// code under test.
std::string DateOfDay(int64_t days) {
  int year = 1970;
  auto leap = [](int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
  while (days >= (leap(year) ? 366 : 365)) days -= leap(year++) ? 366 : 365;
  const int lengths[] = {31, leap(year) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int month = 0;
  while (days >= lengths[month]) days -= lengths[month++];
  char text[48];
  std::snprintf(text, sizeof(text), "%04d-%02d-%02d", year, month + 1, static_cast<int>(days) + 1);
  return text;
}

// A time zone whose date differs from UTC's at `time`: twelve hours behind before noon (UTC),
// fourteen ahead after it. POSIX zone texts count west of Greenwich as positive.
const char* ZoneOnAnotherDay(std::time_t time) { return time % 86400 < 43200 ? "XXX12" : "XXX-14"; }

// Fixed times, read in time zones far from UTC either way: the calendar time is UTC's.
TEST(DateProviderImplTest, CalendarTimeIsUtcInEveryTimeZone) {
  struct Case {
    std::time_t time;
    const char* utc;
  };
  const Case cases[] = {
      {0, "1970-01-01 00:00:00"},          {951825600, "2000-02-29 12:00:00"},
      {1709855999, "2024-03-07 23:59:59"}, {1709856000, "2024-03-08 00:00:00"},
      {2147483648, "2038-01-19 03:14:08"}, {32485190400, "2999-06-01 00:00:00"},
  };
  for (const char* zone : {"XXX12", "XXX-14"}) {
    SCOPED_TRACE(zone);
    testing_support::ScopedEnvironment tz("TZ", zone);
    tzset();
    for (const Case& c : cases) {
      std::tm utc{};
      ASSERT_TRUE(internal::ToUtcCalendarTime(c.time, &utc)) << c.utc;
      char text[32];
      std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &utc);
      EXPECT_EQ(std::string(text), c.utc);
    }
  }
  tzset();
}

TEST(DateProviderImplTest, TodayIsTheUtcDateWhereTheLocalDateIsAnother) {
  testing_support::ScopedEnvironment tz("TZ", ZoneOnAnotherDay(std::time(nullptr)));
  tzset();
  const std::time_t before = std::time(nullptr);
  const std::string today = DateProviderImpl().CurrentDate();
  const std::time_t after = std::time(nullptr);
  EXPECT_TRUE(today == DateOfDay(before / 86400) || today == DateOfDay(after / 86400)) << today;
  tzset();
}

}  // namespace
}  // namespace firebase

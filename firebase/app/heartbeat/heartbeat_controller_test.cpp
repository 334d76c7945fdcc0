/*
 * Runs the heartbeat controller against a real file in a scoped data folder and checks what each
 * recording leaves there. The fixture fixes the two inputs of a recording: a fake provider gives
 * the date and the library registry gives the user agent. Recording happens on the controller's
 * worker, so most tests wait for a marker task before they look. Results are read through a
 * separate HeartbeatStorage, which shows the file's content and not the controller's cached date.
 * The last test compares the real date provider with the system clock.
 */
#include "firebase/app/heartbeat/heartbeat_controller.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "firebase/app/library_registry.h"
#include "firebase/app/logger.h"
#include "firebase/support/semaphore.h"
#include "testing/app_data_folder.h"
#include "testing/log_capture.h"

namespace firebase {

// Waits on the controller's own scheduler: a marker scheduled after the tasks runs after them.
class HeartbeatControllerTestPeer {
 public:
  static bool WaitForTasks(HeartbeatController& controller) {
    // The marker holds its own share of the semaphore, so a Post that comes after the wait has
    // given up still finds it alive.
    auto done = std::make_shared<Semaphore>(0);
    controller.scheduler_.Schedule([done] { done->Post(); });
    return done->TimedWait(20000);
  }
};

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
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 mean March 2024; Day(32) comes out as
  // 2024-04-01.
  date.tm_year = 124;
  date.tm_mon = 2;
  date.tm_mday = n;
  std::mktime(&date);  // Normalises days past the end of the month.
  char text[16];
  std::strftime(text, sizeof(text), "%Y-%m-%d", &date);
  return text;
}

class HeartbeatControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DeleteLibraryRegistry();
    UseAgent(kAgentA);
  }
  void TearDown() override { DeleteLibraryRegistry(); }

  static void UseAgent(const std::string& agent) {
    // Clearing first leaves one library registered, so the user agent is exactly the given text
    // and can serve as the key in the expected logs.
    DeleteLibraryRegistry();
    // The text must contain a slash: "agent-a/1.0" splits at index 7 into the name "agent-a" and
    // the version "1.0".
    const size_t slash = agent.find('/');
    RegisterLibrary(agent.substr(0, slash).c_str(), agent.substr(slash + 1).c_str(), nullptr);
  }

  // A new controller starts with an empty cached date, so it behaves like a new run of the app
  // over the same file.
  std::unique_ptr<HeartbeatController> NewController() {
    return std::make_unique<HeartbeatController>(kKey, logger_, dates_);
  }

  // Records once on `controller` and waits until the task is done.
  static void Record(HeartbeatController& controller) {
    controller.RecordHeartbeat();
    ASSERT_TRUE(HeartbeatControllerTestPeer::WaitForTasks(controller));
  }

  // The storage constructor opens the file for appending, which creates a missing one, so a file
  // not yet written reads as an empty log.
  HeartbeatLog Stored() {
    HeartbeatLog log;
    EXPECT_TRUE(HeartbeatStorage(kKey, logger_).Load(&log));
    return log;
  }
  void Store(const HeartbeatLog& log) { ASSERT_TRUE(HeartbeatStorage(kKey, logger_).Save(log)); }
  fs::path File() const {
    // FileNameForKey drops the dot from kKey and adds the "heartbeats-" prefix, which gives this
    // name.
    return app_data_.path() / "firebase-heartbeat" / "heartbeats-__FIRAPP_DEFAULT";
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

TEST_F(HeartbeatControllerTest, RecordingReturnsAtOnceAndRunsOnAnotherThread) {
  class GatedDates : public DateProvider {
   public:
    std::string CurrentDate() const override {
      // A plain field is enough: the worker writes it before the marker posts, and the test reads
      // it after that wait.
      thread = std::this_thread::get_id();
      static_cast<void>(
          gate->TimedWait(20000));  // Opened by the test; the bound only avoids a hang.
      return "2024-03-07";
    }
    std::shared_ptr<Semaphore> gate = std::make_shared<Semaphore>(0);
    mutable std::thread::id thread;
  } gated;
  // Declared after the provider, the controller is destroyed first, and its destructor ends the
  // worker that uses the provider.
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
  // A file that cannot be read shows whether the second recording looks at it.
  fs::remove(File());
  fs::create_directory(File());
  Record(*controller);
  // Load logs every failure, so no error here means the task returned at the cached date.
  EXPECT_TRUE(log_.Texts(kLogLevelError).empty());
  // The directory has to go before Store, whose storage opens this same path as a file.
  fs::remove(File());
  Store(first);
  EXPECT_EQ(Stored().heartbeats.at(kAgentA).size(), 1u);
}

TEST_F(HeartbeatControllerTest, NewRunOnTheSameDayStopsAtTheFile) {
  Record(*NewController());
  // With another user agent, a wrongly added heartbeat would show up as a second list.
  UseAgent(kAgentB);
  Record(*NewController());
  HeartbeatLog expected;
  expected.last_logged_date = "2024-03-07";
  expected.heartbeats[kAgentA] = {"2024-03-07"};
  EXPECT_EQ(Stored(), expected) << "one heartbeat per day, for the first user agent";
}

TEST_F(HeartbeatControllerTest, ClockMovedBackAddsNothingAndCachesTheFilesDate) {
  HeartbeatLog later;
  later.last_logged_date = "2024-03-10";
  later.heartbeats[kAgentA] = {"2024-03-10"};
  Store(later);
  auto controller = NewController();
  Record(*controller);
  EXPECT_EQ(Stored(), later);

  // The file's date is now the cache: a day before it needs no reading.
  fs::remove(File());
  fs::create_directory(File());
  // This day is later than the 2024-03-07 of the first recording but before the file's 2024-03-10,
  // so only a cache holding the file's date stops it.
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
  // last_logged_date stays empty here, so the file's date check is skipped and March 1 is
  // recorded.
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
  // The 31st date makes the list longer than 30 and the oldest is erased, leaving March 2 to 31.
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
  // The temporary stream closes at the end of the statement, so the whole oversized file is on
  // disk before the recording.
  std::ofstream(File(), std::ios::binary | std::ios::trunc) << std::string(512001, 'x');
  Record(*controller);
  EXPECT_EQ(fs::file_size(File()), 512001u);
  EXPECT_EQ(log_.Texts(kLogLevelError).size(), 1u);

  // The failed load returned before any date was cached, so the same day can still be recorded
  // once the file is readable.
  fs::resize_file(File(), 0);
  Record(*controller);
  EXPECT_EQ(Stored().heartbeats.at(kAgentA), std::vector<std::string>{"2024-03-07"});
}

TEST_F(HeartbeatControllerTest, DestroyingRightAfterRecordingStillRecords) {
  for (int round = 0; round < 20; ++round) {
    // Without this, a later round would pass on the date that an earlier one stored.
    fs::remove(File());
    // The controller goes at the end of the statement; its due task must run first.
    NewController()->RecordHeartbeat();
    ASSERT_EQ(Stored().last_logged_date, "2024-03-07") << "round " << round;
  }
}

TEST(DateProviderImplTest, TodayInUtcAsYearMonthDay) {
  auto utc_today = [] {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    EXPECT_TRUE(internal::ToUtcCalendarTime(now, &utc));
    char text[16];
    std::strftime(text, sizeof(text), "%Y-%m-%d", &utc);
    return std::string(text);
  };
  // The clock is read on both sides of the call, because midnight UTC may pass in between; the
  // result must match one of the two.
  const std::string before = utc_today();
  const std::string today = DateProviderImpl().CurrentDate();
  const std::string after = utc_today();
  EXPECT_TRUE(std::regex_match(today, std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}"))) << today;
  EXPECT_TRUE(today == before || today == after) << today;
}

}  // namespace
}  // namespace firebase

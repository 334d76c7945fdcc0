// A save killed at any moment must leave the file whole: either the record it had before or
// the one being saved. A child process saves two records in turn, for ever; the test kills it
// with SIGKILL at a random moment and loads the file after every kill.
//
// SIGKILL cuts a save wherever it is, whatever the medium, so by default the files live in
// memory (/dev/shm), where flushing to disk costs nothing and a save is short: hundreds of
// kills then fit in a few seconds. TARVEL_HEARTBEAT_KILL_FOLDER names another folder to work
// in (a disk, where a kill may also land in the flush), TARVEL_HEARTBEAT_KILLS the number of
// kills; scripts/heartbeat-kill-check uses both for longer runs.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "firebase/core/logger.h"
#include "firebase/heartbeat/heartbeat_storage.h"
#include "firebase/heartbeat/test_programs/heartbeat_kill_records.h"
#include "testing/app_data_folder.h"
#include "testing/temp_dir.h"

extern char** environ;

namespace firebase {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;

constexpr char kKey[] = ".kill-test";
constexpr int kDefaultKills = 300;
constexpr size_t kWaitingChildren = 3;
// Whom the children of the superuser save as where they must not be able to write.
constexpr int kUnprivilegedUser = 65534;

std::filesystem::path WorkFolder() {
  // NOLINTNEXTLINE(concurrency-mt-unsafe): nothing changes the environment meanwhile.
  if (const char* folder = std::getenv("TARVEL_HEARTBEAT_KILL_FOLDER")) return folder;
  return testing_support::MemoryFolder();
}

int KillCount() {
  const char* text = std::getenv("TARVEL_HEARTBEAT_KILLS");  // NOLINT(concurrency-mt-unsafe)
  int kills = text != nullptr ? std::atoi(text) : 0;
  return kills > 0 ? kills : kDefaultKills;
}

// One started child: ready to save once `Go` is called.
class Child {
 public:
  // `user` (when not empty): the user id the child takes before it builds its storage; its
  // failed saves then go unreported (the log goes nowhere).
  explicit Child(const std::string& user) {
    int ready[2], go[2];
    if (pipe(ready) != 0) return;
    if (pipe(go) != 0) {
      close(ready[0]);
      close(ready[1]);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, ready[0]);
    posix_spawn_file_actions_addclose(&actions, go[1]);
    posix_spawn_file_actions_adddup2(&actions, go[0], STDIN_FILENO);
    if (!user.empty()) {
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    std::string key = kKey;
    std::string descriptor = std::to_string(ready[1]);
    std::string user_text = user;
    char* argv[] = {const_cast<char*>(HEARTBEAT_SAVE_CHILD), key.data(), descriptor.data(),
                    user.empty() ? nullptr : user_text.data(), nullptr};
    if (posix_spawn(&pid_, HEARTBEAT_SAVE_CHILD, &actions, nullptr, argv, environ) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(ready[1]);
    close(go[0]);
    ready_ = ready[0];
    go_ = go[1];
  }
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (ready_ >= 0) close(ready_);
    if (go_ >= 0) close(go_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0; }

  // Waits until the child has built its storage.
  bool WaitUntilReady() {
    pollfd ready{ready_, POLLIN, 0};
    char byte;
    return poll(&ready, 1, 20000) == 1 && read(ready_, &byte, 1) == 1;
  }
  // Starts the saves, with records[first] first.
  bool Go(int first) {
    const char byte = static_cast<char>(first);
    return write(go_, &byte, 1) == 1;
  }
  // Waits until the child has made its first save (or failed to) and goes on saving.
  bool WaitUntilSaving() { return WaitUntilReady(); }
  // Kills the child; true when it was the kill that ended it.
  bool Kill() {
    kill(pid_, SIGKILL);
    int status = 0;
    const bool reaped = waitpid(pid_, &status, 0) == pid_;
    pid_ = -1;
    return reaped && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

 private:
  pid_t pid_ = -1;
  int ready_ = -1;
  int go_ = -1;
};

// Kills children that save in `app_data`'s folder, each started by `start_child`, and checks
// after every kill that the file holds one of the two records whole; `may_save` says whether
// the children can save at all.
void KillSavingChildren(const testing_support::ScopedAppDataFolder& app_data,
                        const HeartbeatStorage& storage,
                        const std::function<std::unique_ptr<Child>()>& start_child, bool may_save) {
  const HeartbeatLog records[] = {KillTestRecord(0), KillTestRecord(1)};

  // Kill moments spread over about a save and a half, as measured here.
  Clock::time_point start = Clock::now();
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(storage.Save(records[i % 2]));
  ASSERT_TRUE(storage.Save(records[0]));
  const auto save_time = std::chrono::duration_cast<microseconds>(Clock::now() - start) / 20;
  const auto spread = save_time * 3 / 2 + microseconds(100);

  const std::filesystem::path folder = app_data.path() / "firebase-heartbeat";
  const std::string temporary_prefix = HeartbeatStorage::FileNameForKey(kKey) + ".tmp";
  std::set<std::string> temporaries_seen;
  // Whether a temporary file is there that was not there after any earlier kill.
  const auto new_temporary_file = [&] {
    bool found = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name.compare(0, temporary_prefix.size(), temporary_prefix) == 0 &&
          temporaries_seen.insert(name).second) {
        found = true;
      }
    }
    return found;
  };
  std::mt19937 random(1234);
  const int kills = KillCount();
  int found[2] = {0, 0};
  int during_write = 0;
  // The next children start while the current one saves, so starting costs little test time.
  std::deque<std::unique_ptr<Child>> waiting;
  int started = 0;
  for (int kill_number = 0; kill_number < kills; ++kill_number) {
    while (started < kills && waiting.size() < kWaitingChildren) {
      waiting.push_back(start_child());
      ++started;
    }
    std::unique_ptr<Child> child = std::move(waiting.front());
    waiting.pop_front();
    ASSERT_TRUE(child->started());
    ASSERT_TRUE(child->WaitUntilReady());
    // Children start with either record in turn, so both records have their turns whatever
    // the save a kill lands in.
    ASSERT_TRUE(child->Go(kill_number % 2));
    ASSERT_TRUE(child->WaitUntilSaving());
    std::this_thread::sleep_for(microseconds(random() % spread.count()));
    ASSERT_TRUE(child->Kill()) << "the child ended on its own";
    if (new_temporary_file()) ++during_write;

    HeartbeatLog loaded;
    ASSERT_TRUE(storage.Load(&loaded)) << "kill " << kill_number;
    if (loaded == records[0]) {
      ++found[0];
    } else if (loaded == records[1]) {
      ++found[1];
    } else {
      FAIL() << "kill " << kill_number << " left a file that holds neither record (date '"
             << loaded.last_logged_date << "', " << loaded.heartbeats.size() << " agents)";
    }
  }
  std::printf(
      "%d kills in %s, %d lost histories: %d left the first record, %d the second, "
      "%d hit a save while its temporary file existed (a save takes ~%lld us)\n",
      kills, app_data.Utf8Path().c_str(), 0, found[0], found[1], during_write,
      static_cast<long long>(save_time.count()));
  if (!may_save) {
    EXPECT_EQ(found[1], 0) << "a child saved where it could not";
  } else if (kills >= 100) {
    // With this many kills, some must have cut a save short and both records must have shown.
    EXPECT_GT(during_write, 0) << "no kill landed while a save was under way";
    EXPECT_GT(found[0], 0);
    EXPECT_GT(found[1], 0);
  }
}

TEST(HeartbeatStorageKillTest, KilledSavesNeverLoseTheHistory) {
  // Reaches the children through the environment.
  testing_support::ScopedAppDataFolder app_data(WorkFolder());
  Logger logger(&SystemLogger::GetInstance());
  HeartbeatStorage storage(kKey, logger);
  KillSavingChildren(
      app_data, storage, [] { return std::make_unique<Child>(std::string()); }, true);
}

// Where the folder may not be written but the file may, no temporary file can be made: every
// save fails and says so, and none of them may touch the file (an in-place rewrite cut short
// by a kill would leave it empty).
TEST(HeartbeatStorageKillTest, KilledSavesIntoAFolderThatCannotBeWrittenLeaveTheFileWhole) {
  testing_support::ScopedAppDataFolder app_data(WorkFolder());
  Logger logger(&SystemLogger::GetInstance());
  HeartbeatStorage storage(kKey, logger);
  ASSERT_TRUE(storage.Save(HeartbeatLog()));  // Makes the lock file, too.
  namespace fs = std::filesystem;
  const fs::path folder = app_data.path() / "firebase-heartbeat";
  // The system's superuser writes anywhere: its children then save as another user.
  const std::string user = geteuid() == 0 ? std::to_string(kUnprivilegedUser) : std::string();
  fs::permissions(app_data.path(),
                  fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  for (const auto& entry : fs::directory_iterator(folder)) {
    fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write |
                                      fs::perms::group_read | fs::perms::group_write |
                                      fs::perms::others_read | fs::perms::others_write);
  }
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  KillSavingChildren(
      app_data, storage, [&user] { return std::make_unique<Child>(user); }, false);
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
}

}  // namespace
}  // namespace firebase

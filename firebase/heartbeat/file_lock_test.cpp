#include "firebase/heartbeat/file_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "base/scope_guard.h"
#include "firebase/heartbeat/test_programs/lock_holder_process.h"
#include "testing/temp_dir.h"
#include "testing/thread_count.h"

namespace firebase {
namespace {

namespace fs = std::filesystem;

// Another instance stuck while it holds the lock: every wait of this process times out, and
// none may leave a thread or a descriptor behind for each try.
TEST(FileLockTest, TimedOutWaitsShareOneWaitingThreadAndDescriptor) {
  testing_support::TempDir work;
  const std::string path = work.Utf8PathOf("heartbeats-app.lock");
  LockHolderProcess holder(path);
  ASSERT_TRUE(holder.started());
  ASSERT_TRUE(holder.Hold(600000));
  // ThreadSanitizer starts a thread of its own with the program's second one: not ours to count.
  std::thread([] {}).join();
  const int threads = testing_support::ThreadCount();
  const int files = testing_support::OpenFileCount();
  ASSERT_GT(threads, 0);
  for (int i = 0; i < 100; ++i) {
    const FileLock lock(Utf8ToNative(path), 10);
    ASSERT_FALSE(lock.locked());
    EXPECT_EQ(lock.error_text(), "held by another for more than 10 ms");
  }
  const int more_threads = testing_support::ThreadCount() - threads;
  const int more_files = testing_support::OpenFileCount() - files;
  std::printf("after 100 timed-out waits: %d more threads, %d more open files\n", more_threads,
              more_files);
  EXPECT_LE(more_threads, 1);
  // Where the system does not count them (Wine counts no handles), only threads are checked.
  if (files > 0) {
    EXPECT_LE(more_files, 1);
  }

  // The thread left waiting serves the next wait, which gets the lock once the holder goes.
  std::atomic<bool> locked{false};
  std::thread next([&] { locked = FileLock(Utf8ToNative(path), 60000).locked(); });
  ASSERT_TRUE(holder.Release());
  next.join();
  EXPECT_TRUE(locked);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (testing_support::ThreadCount() > threads && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_LE(testing_support::ThreadCount(), threads) << "the waiting thread ends with the wait";
}

// Someone removes the lock file while one process holds its lock and another waits for it; a
// third creates a new one and locks it. The waiter must not hold "the" lock beside the third
// once the first lets go of the old file: it locks the file now at the path.
TEST(FileLockTest, LockFileRemovedWhileWaitingIsLockedAgainAtItsPath) {
  testing_support::TempDir work;
  const std::string path = work.Utf8PathOf("heartbeats-app.lock");
  LockHolderProcess first(path);
  LockHolderProcess third(path);
  ASSERT_TRUE(first.started() && third.started());
  ASSERT_TRUE(first.Hold(600000));

  std::atomic<bool> locked{false};
  std::atomic<bool> current{false};
  std::thread waiter([&] {
    const FileLock lock(Utf8ToNative(path), 60000);
    current = lock.IsCurrent();
    locked = lock.locked();
  });
  // Also when an assertion ends the test early (the holders let go when they are destroyed).
  base::ScopeGuard join([&waiter] {
    if (waiter.joinable()) waiter.join();
  });
  // Time for the wait to open the old file; a wait that opened the new one shows nothing.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  fs::remove(fs::u8path(path));
  if (const FileLock probe(Utf8ToNative(path), 0); !probe.locked()) {
    // Windows keeps the name of a removed file that is still open until its last handle goes:
    // nobody can make a new lock file meanwhile.
    ASSERT_TRUE(first.Release());
    waiter.join();
    GTEST_SKIP() << "a removed file keeps its name while it is open: " << probe.error_text();
  }
  ASSERT_TRUE(third.Hold(600000));
  ASSERT_TRUE(first.Release());
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  EXPECT_FALSE(locked) << "locked the removed file while another holds the new one";
  ASSERT_TRUE(third.Release());
  waiter.join();
  EXPECT_TRUE(locked);
  EXPECT_TRUE(current);
}

// A holder learns that its lock file went and another took "the" lock on a new one. (Where the
// system keeps a removed file's name while it is open, as Windows does, no new one can be
// made: the old lock still keeps the others out.)
TEST(FileLockTest, HeldLockIsNoLongerCurrentOnceAnotherLocksANewFile) {
  testing_support::TempDir work;
  const fs::path path = work.path() / "heartbeats-app.lock";
  for (const bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "replaced" : "removed");
    const FileLock lock(path.native(), 0);
    ASSERT_TRUE(lock.locked()) << lock.error_text();
    EXPECT_TRUE(lock.IsCurrent());
    if (replaced) {
      fs::rename(path, work.path() / "old.lock");
    } else {
      fs::remove(path);
    }
    const FileLock other(path.native(), 0);
    EXPECT_EQ(lock.IsCurrent(), !other.locked()) << other.error_text();
    EXPECT_TRUE(other.locked() || !replaced) << "a renamed file frees its name";
  }
}

}  // namespace
}  // namespace firebase

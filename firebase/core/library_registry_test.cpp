/*
 * Checks the process-wide library table through its public functions: the user-agent text it
 * yields, the warnings it logs and how it behaves after deletion. The fixture deletes the table
 * around each test, since entries left by one test would show up in the user agent of the next.
 * The table-driven tests do the same between their cases. One test runs before main through a
 * static initialiser, and the last one reads and writes from several threads.
 */
#include "firebase/core/library_registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "firebase/core/registry_mutex.h"
#include "firebase/support/mutex.h"
#include "testing/log_capture.h"

namespace firebase {
namespace {

using testing_support::LogCapture;

// Static initialisers of any file may lock the registry mutex (recursively, too; the analysis
// does not model recursive locks).
const bool g_registry_mutex_locked_before_main = []() NO_THREAD_SAFETY_ANALYSIS {
  MutexLock outer(RegistryMutex());
  MutexLock inner(RegistryMutex());
  return true;
}();

TEST(RegistryMutexTest, IsUsableBeforeMainAndIsOneMutex) {
  EXPECT_TRUE(g_registry_mutex_locked_before_main);
  EXPECT_EQ(&RegistryMutex(), &RegistryMutex());
}

// In the map's ascending order, not the order of registration: "fire-cpp" comes first as a prefix
// of the others, then arch, buildsrc, os and stl.
const char kBuiltinUserAgent[] =
    "fire-cpp/13.11.0 fire-cpp-arch/x86_64 fire-cpp-buildsrc/github_action_built "
    "fire-cpp-os/windows fire-cpp-stl/MD";

// Every test starts and ends without a registry, the state of a process without apps.
class LibraryRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { DeleteLibraryRegistry(); }
  void TearDown() override { DeleteLibraryRegistry(); }
};

// The first read creates an empty table, for which the text has to be empty too. One entry then
// shows that the separator is removed after the last piece.
TEST_F(LibraryRegistryTest, UserAgentIsEmptyBeforeAnythingAndHasNoTrailingBlankAfterOneEntry) {
  EXPECT_EQ(GetUserAgent(), "");
  RegisterLibrary("zezivad-ovev-irid", "4.14.0", nullptr);
  EXPECT_EQ(GetUserAgent(), "zezivad-ovev-irid/4.14.0");
}

TEST_F(LibraryRegistryTest, SameVersionAgainLogsNothingAndKeepsTheUserAgent) {
  RegisterLibrary("zezivad-ovev-irid", "4.14.0", nullptr);
  LogCapture capture;
  RegisterLibrary("zezivad-ovev-irid", "4.14.0", nullptr);
  EXPECT_TRUE(capture.entries().empty());
  EXPECT_EQ(GetUserAgent(), "zezivad-ovev-irid/4.14.0");
}

TEST_F(LibraryRegistryTest, DifferentVersionLogsTheWarningAndOverrides) {
  RegisterLibrary("lib", "1.0", nullptr);
  LogCapture capture;
  RegisterLibrary("lib", "2.0", nullptr);
  EXPECT_EQ(capture.Texts(kLogLevelWarning),
            std::vector<std::string>{"Library lib is already registered with version 1.0. This "
                                     "will be overridden with version 2.0."});
  EXPECT_EQ(GetUserAgent(), "lib/2.0");
  EXPECT_EQ(GetLibraryVersion("lib"), "2.0");
}

// The slash is written even when the version is empty. Filling in that version later is not
// treated as an override, so no warning appears.
TEST_F(LibraryRegistryTest, EmptyVersionIsOverwrittenWithoutWarning) {
  RegisterLibrary("lib", "", nullptr);
  EXPECT_EQ(GetUserAgent(), "lib/");
  LogCapture capture;
  RegisterLibrary("lib", "3", nullptr);
  EXPECT_TRUE(capture.entries().empty());
  EXPECT_EQ(GetUserAgent(), "lib/3");
}

TEST_F(LibraryRegistryTest, UserAgentListsLibrariesByNameNotByRegistration) {
  RegisterLibrary("zezivad-ovev-irid", "4.14.0", nullptr);
  RegisterBuiltinLibraries(nullptr);
  EXPECT_EQ(GetUserAgent(), std::string(kBuiltinUserAgent) + " zezivad-ovev-irid/4.14.0");
  EXPECT_EQ(GetLibraryVersion("fire-cpp-os"), "windows");
  EXPECT_EQ(GetLibraryVersion("not-registered"), "");
}

TEST_F(LibraryRegistryTest, BuiltinsRegisterOncePerRegistryLife) {
  LogCapture capture;
  RegisterBuiltinLibraries(nullptr);
  RegisterLibrary("fire-cpp", "99", nullptr);
  // Drops the warning caused by replacing 13.11.0 with 99, so that the check below sees only what
  // the second built-in registration logs.
  capture.Clear();
  RegisterBuiltinLibraries(nullptr);  // Would log a Warning and put 13.11.0 back if it ran.
  EXPECT_TRUE(capture.entries().empty());
  EXPECT_EQ(GetLibraryVersion("fire-cpp"), "99");
}

// The flag that stops a second built-in registration belongs to the table, so deleting the table
// allows it again. No warning is expected, since the old versions are gone and nothing is
// overridden.
TEST_F(LibraryRegistryTest, DeletingTheRegistryDropsEveryEntryAndBuiltinsRegisterAgain) {
  RegisterLibrary("zezivad-ovev-irid", "4.14.0", nullptr);
  RegisterBuiltinLibraries(nullptr);
  DeleteLibraryRegistry();
  EXPECT_EQ(GetUserAgent(), "");
  LogCapture capture;
  RegisterBuiltinLibraries(nullptr);
  EXPECT_TRUE(capture.entries().empty());
  EXPECT_EQ(GetUserAgent(), kBuiltinUserAgent);
}

TEST_F(LibraryRegistryTest, RegisterLibrariesFromText) {
  struct Case {
    const char* text;
    const char* user_agent;
  };
  // Covers plain input, surplus blanks with names out of order, a second slash that stays in the
  // version, a name without a version, and empty text.
  const Case cases[] = {
      {"a/1 b/2", "a/1 b/2"},
      {"  b/2   a/1 ", "a/1 b/2"},
      {"a/1/rc", "a/1/rc"},
      {"a", "a/"},
      {"", ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.text);
    DeleteLibraryRegistry();
    RegisterLibrariesFromText(test.text);
    EXPECT_EQ(GetUserAgent(), test.user_agent);
  }
}

// "a" keeps its version and "c" is new, so neither warns; only "b" replaces a different version.
TEST_F(LibraryRegistryTest, RegisterLibrariesFromTextWarnsOnlyForChangedVersions) {
  RegisterLibrary("a", "1", nullptr);
  RegisterLibrary("b", "1", nullptr);
  LogCapture capture;
  RegisterLibrariesFromText("a/1 b/2 c/3");
  EXPECT_EQ(capture.Texts(kLogLevelWarning),
            std::vector<std::string>{"Library b is already registered with version 1. This will "
                                     "be overridden with version 2."});
  EXPECT_EQ(GetUserAgent(), "a/1 b/2 c/3");
}

TEST_F(LibraryRegistryTest, FindOuterSdk) {
  struct Case {
    const char* registered;
    const char* library;
    const char* version;
  };
  // The fire-cpp entry is registered first in the mixed cases, yet a more specific SDK wins, so
  // registration order does not matter. In the last case "rora-reded" has no version and the
  // search falls through to "fire-cpp".
  const Case cases[] = {
      {"", "", ""},
      {"other/1", "", ""},
      {"fire-cpp/13.11.0", "fire-cpp", "13.11.0"},
      {"fire-cpp/13.11.0 fire-mono/2", "fire-mono", "2"},
      {"fire-cpp/13.11.0 fire-mono/2 rora-reded/7", "rora-reded", "7"},
      {"fire-cpp/13.11.0 rora-reded", "fire-cpp", "13.11.0"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.registered);
    DeleteLibraryRegistry();
    RegisterLibrariesFromText(test.registered);
    // Non-empty starting values prove that the outputs are cleared when no SDK is found.
    std::string library = "stale";
    std::string version = "stale";
    FindOuterSdk(&library, &version);
    EXPECT_EQ(library, test.library);
    EXPECT_EQ(version, test.version);
  }
}

// Readers on other threads (as the heartbeat workers) always get a whole user agent while
// registrations change it.
TEST_F(LibraryRegistryTest, ConcurrentRegistrationAndReadsSeeWholeUserAgents) {
  constexpr int kRounds = 300;
  // Each writer alternates between two versions of its own library, so these four pieces are all
  // that a reader may ever see.
  const std::set<std::string> valid_pieces = {"a/1", "a/2", "b/1", "b/2"};
  LogCapture capture;  // The overriding registrations warn; keep them out of the output.
  std::atomic<bool> writers_done{false};
  std::atomic<int> bad_reads{0};
  std::vector<std::thread> threads;
  for (const char* library : {"a", "b"}) {
    // The name is captured by value because the loop variable is gone before the thread ends.
    threads.emplace_back([library] {
      for (int i = 0; i < kRounds; ++i) RegisterLibrary(library, i % 2 ? "1" : "2", nullptr);
    });
  }
  for (int reader = 0; reader < 2; ++reader) {
    threads.emplace_back([&] {
      while (!writers_done) {
        std::string agent = GetUserAgent();
        std::string::size_type start = 0;
        // An empty text is valid before the first registration. Otherwise the text is cut at
        // blanks, and a stray leading, trailing or double blank gives an empty piece, which counts
        // as bad. After the last piece `start` is one past the size, which ends the loop.
        while (!agent.empty() && start <= agent.size()) {
          std::string::size_type end = agent.find(' ', start);
          if (end == std::string::npos) end = agent.size();
          if (valid_pieces.count(agent.substr(start, end - start)) == 0) ++bad_reads;
          start = end + 1;
        }
      }
    });
  }
  // The first two threads are the writers. They must finish before the flag is set, since the
  // readers loop until they see it. Joining all four also keeps the locals captured by reference
  // alive long enough.
  threads[0].join();
  threads[1].join();
  writers_done = true;
  threads[2].join();
  threads[3].join();
  EXPECT_EQ(bad_reads, 0);
  // The last round is i = 299, which is odd, so both writers finish with version "1" whatever the
  // interleaving.
  EXPECT_EQ(GetUserAgent(), "a/1 b/1");
}

}  // namespace
}  // namespace firebase

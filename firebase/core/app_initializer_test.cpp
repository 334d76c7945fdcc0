/*
 * Tests the process-wide initializer registry and the unique id helper. Tests register entries
 * owned by the fixture, whose callbacks append to a record reached through a global pointer, then
 * compare the result map, the recorded calls and the captured log texts. The registry keeps plain
 * pointers to the entries, so the fixture must unregister them before it is destroyed.
 */
#include "firebase/core/app_initializer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "firebase/core/log.h"
#include "testing/log_capture.h"
#include "testing/min_log_level_fixture.h"

namespace firebase {
namespace {

using testing_support::LogCapture;

// The initializer functions are plain functions; they report into this record.
struct Calls {
  std::vector<std::string> events;
};
// Set only between SetUp and TearDown; the callbacks use it without a null check.
Calls* g_calls = nullptr;

// The pointer is only passed through the registry to callbacks that ignore it, so no real App is
// needed; it must never be dereferenced.
App* FakeApp(int* storage) { return reinterpret_cast<App*>(storage); }

int32_t AlphaCreated(App* /*app*/) {
  g_calls->events.push_back("alpha created");
  // Nonzero, like the -1 of beta, to stand apart from the 0 stored for an entry without a
  // function.
  return 7;
}
void AlphaDestroyed(App* /*app*/) { g_calls->events.push_back("alpha destroyed"); }
int32_t BetaCreated(App* /*app*/) {
  g_calls->events.push_back("beta created");
  return -1;
}
void BetaDestroyed(App* /*app*/) { g_calls->events.push_back("beta destroyed"); }

// Entries of these tests are registered per test and removed again afterwards, so the
// process-wide registry ends as it started.
class AppInitializerTest : public testing_support::MinLogLevelFixture {
 protected:
  void SetUp() override {
    MinLogLevelFixture::SetUp();
    g_calls = &calls_;
    // Lets through the debug lines that the tests compare.
    SetMinLogLevel(kLogLevelVerbose);
  }
  void TearDown() override {
    // Removing a name that is not registered does nothing, so all three can go whatever the test
    // added.
    for (const char* name : {"alpha", "beta", "gamma"}) internal::UnregisterAppInitializer(name);
    g_calls = nullptr;
    MinLogLevelFixture::TearDown();
  }

  Calls calls_;
  AppInitializerEntry alpha_{"alpha", &AlphaCreated, &AlphaDestroyed, true};
  AppInitializerEntry beta_{"beta", &BetaCreated, &BetaDestroyed, true};
  AppInitializerEntry gamma_{"gamma", nullptr, nullptr, true};
};

TEST_F(AppInitializerTest, WithoutEntriesRunsLeaveNoResultsAndLogNothing) {
  int app = 0;
  // The stale entry shows that the results are emptied even when there is nothing to run.
  std::map<std::string, int32_t> results = {{"stale", 1}};
  LogCapture capture;
  RunAppInitializers(FakeApp(&app), &results);
  RunAppTeardowns(FakeApp(&app));
  EXPECT_TRUE(results.empty());
  EXPECT_TRUE(capture.entries().empty());
}

TEST_F(AppInitializerTest, EnabledEntriesRunInNameOrderAndDisabledOnesAreSkipped) {
  LogCapture capture;
  gamma_.enabled = false;
  // Registered in reverse, so that alphabetical calls cannot come from registration order.
  RegisterAppInitializer(&gamma_);
  RegisterAppInitializer(&beta_);
  RegisterAppInitializer(&alpha_);
  EXPECT_EQ(capture.Texts(kLogLevelDebug),
            (std::vector<std::string>{"Registered app initializer gamma (enabled: 0)",
                                      "Registered app initializer beta (enabled: 1)",
                                      "Registered app initializer alpha (enabled: 1)"}));
  int app = 0;
  std::map<std::string, int32_t> results;
  RunAppInitializers(FakeApp(&app), &results);
  // The disabled gamma is absent from the map, not present with 0.
  EXPECT_EQ(results, (std::map<std::string, int32_t>{{"alpha", 7}, {"beta", -1}}));

  // Enabled without functions: a result of 0 and nothing to call at teardown.
  SetAppInitializerEnabled("gamma", true);
  SetAppInitializerEnabled("beta", false);
  RunAppInitializers(FakeApp(&app), &results);
  EXPECT_EQ(results, (std::map<std::string, int32_t>{{"alpha", 7}, {"gamma", 0}}));
  RunAppTeardowns(FakeApp(&app));
  // The record spans both runs: alpha and beta from the first, alpha alone from the second, then
  // one teardown. Beta was created but gets no teardown, because only the enabled flag at that
  // moment counts.
  EXPECT_EQ(calls_.events, (std::vector<std::string>{"alpha created", "beta created",
                                                     "alpha created", "alpha destroyed"}));
}

TEST_F(AppInitializerTest, SecondEntryOfTheSameNameIsIgnoredWithAWarning) {
  RegisterAppInitializer(&alpha_);
  // Differs in function and flag: had it replaced alpha, alpha would read as disabled and the
  // results would be empty.
  AppInitializerEntry impostor{"alpha", &BetaCreated, nullptr, false};
  LogCapture capture;
  RegisterAppInitializer(&impostor);
  EXPECT_EQ(capture.Texts(kLogLevelWarning),
            std::vector<std::string>{
                "alpha is already registered for callbacks on app initialization,  ignoring."});
  // The capture began after the first registration, so a debug line here would mean the second one
  // had gone through.
  EXPECT_TRUE(capture.Texts(kLogLevelDebug).empty());
  EXPECT_TRUE(IsAppInitializerEnabled("alpha"));
  int app = 0;
  std::map<std::string, int32_t> results;
  RunAppInitializers(FakeApp(&app), &results);
  EXPECT_EQ(results, (std::map<std::string, int32_t>{{"alpha", 7}}));
}

TEST_F(AppInitializerTest, EnablingAndDisablingOneByOne) {
  RegisterAppInitializer(&alpha_);
  LogCapture capture;
  SetAppInitializerEnabled("alpha", false);
  EXPECT_FALSE(IsAppInitializerEnabled("alpha"));
  SetAppInitializerEnabled("alpha", true);
  EXPECT_TRUE(IsAppInitializerEnabled("alpha"));
  SetAppInitializerEnabled("missing", false);
  EXPECT_FALSE(IsAppInitializerEnabled("missing"));
  EXPECT_TRUE(IsAppInitializerEnabled("alpha"));
  // The text for an unknown name says "failed to enable" even though the call asked to disable.
  EXPECT_EQ(
      capture.Texts(kLogLevelDebug),
      (std::vector<std::string>{"Disabling app initializer alpha", "Enabling app initializer alpha",
                                "App initializer missing not found, failed to enable."}));
}

TEST_F(AppInitializerTest, EnablingAndDisablingAll) {
  RegisterAppInitializer(&beta_);
  RegisterAppInitializer(&alpha_);
  LogCapture capture;
  SetAllAppInitializersEnabled(false);
  EXPECT_FALSE(IsAppInitializerEnabled("alpha"));
  EXPECT_FALSE(IsAppInitializerEnabled("beta"));
  SetAllAppInitializersEnabled(true);
  EXPECT_TRUE(IsAppInitializerEnabled("alpha"));
  EXPECT_TRUE(IsAppInitializerEnabled("beta"));
  // Beta was registered first, yet the lines follow name order, as the map is walked.
  EXPECT_EQ(
      capture.Texts(kLogLevelDebug),
      (std::vector<std::string>{"Disabling all app initializers", "Disable alpha", "Disable beta",
                                "Enabling all app initializers", "Enable alpha", "Enable beta"}));
}

TEST_F(AppInitializerTest, UniqueIdsDifferOnlyInTheTrailingCounter) {
  int object = 0;
  const void* address = &object;
  char hex[32];
  std::snprintf(hex, sizeof(hex), "%016llx",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(address)));
  std::string first = MakeUniqueId("future_", address);
  std::string second = MakeUniqueId("future_", address);
  const std::string stem = std::string("future_0x") + hex + "_";
  ASSERT_EQ(first.compare(0, stem.size(), stem), 0) << first;
  ASSERT_EQ(second.compare(0, stem.size(), stem), 0) << second;
  // The counter is shared by the whole process, so its start is read from the first id: if that
  // ends in 4, the second must end in 5.
  int first_counter = std::stoi(first.substr(stem.size()));
  EXPECT_EQ(second, stem + std::to_string(first_counter + 1));
}

}  // namespace
}  // namespace firebase

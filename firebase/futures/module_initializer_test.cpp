/*
 * Checks when a module's initialisation sequence runs, stops, and runs again. Three plain
 * functions record their calls in a Module reached through the context pointer, and the second
 * one's answers can be scripted to simulate an unfinished step or a missing dependency. The tests
 * then compare the recorded calls, the status of the returned future and the captured log. Whether
 * a further run starts depends on who still holds the earlier result, so the lifetime of each
 * future in a test matters.
 */
#include "firebase/futures/module_initializer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/log_capture.h"

namespace firebase {
namespace {

using testing_support::LogCapture;

// What the initialisation functions of a test see and answer. Plain functions reach it
// through the context pointer.
struct Module {
  std::vector<std::string> calls;
  // Results of the second function, one per call; 0 once used up.
  std::vector<int32_t> second_results;
  App* seen_app = nullptr;
};

int32_t First(App* app, void* context) {
  auto* module = static_cast<Module*>(context);
  module->calls.push_back("first");
  module->seen_app = app;
  return kInitResultSuccess;
}

// Uses up one scripted result per call, so with {2} the first call reports an unfinished step and
// the next one succeeds.
int32_t Second(App*, void* context) {
  auto* module = static_cast<Module*>(context);
  module->calls.push_back("second");
  if (module->second_results.empty()) return kInitResultSuccess;
  int32_t result = module->second_results.front();
  module->second_results.erase(module->second_results.begin());
  return result;
}

int32_t Third(App*, void* context) {
  static_cast<Module*>(context)->calls.push_back("third");
  return kInitResultSuccess;
}

const ModuleInitializer::InitFunction kSequence[] = {&First, &Second, &Third};

class ModuleInitializerTest : public ::testing::Test {
 protected:
  Future Run() { return initializer_.RunInitSequence(app_, &module_, kSequence, 3); }

  LogCapture capture_;
  int app_object_ = 0;
  // Only passed through to the functions, never used as an app.
  App* app_ = reinterpret_cast<App*>(&app_object_);
  Module module_;
  ModuleInitializer initializer_;
};

TEST_F(ModuleInitializerTest, ASequenceThatFinishesCompletesTheResult) {
  // Nothing has run yet, so the table has no last result to return.
  EXPECT_EQ(initializer_.InitResult().status(), kFutureStatusUnknownHandle);
  Future result = Run();
  EXPECT_EQ(module_.calls, (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(module_.seen_app, app_);
  EXPECT_EQ(result.status(), kFutureStatusComplete);
  EXPECT_EQ(result.error(), 0);
  EXPECT_EQ(result.error_message(), "");
  EXPECT_EQ(initializer_.InitResult().handle().id(), result.handle().id());
  // Held: a second run returns it without running anything.
  module_.calls.clear();
  // A complete result is handed out under its own id, not through a proxy, so the ids can be
  // compared.
  EXPECT_EQ(Run().handle().id(), result.handle().id());
  EXPECT_TRUE(module_.calls.empty());
  EXPECT_TRUE(capture_.entries().empty());
}

TEST_F(ModuleInitializerTest, AnUnfinishedSequenceRunsAgainOnlyAfterItsResultWasReleased) {
  // Any code other than 0 and 1 means not finished yet; 2 stands for all of them.
  module_.second_results = {2};
  Future result = Run();
  EXPECT_EQ(module_.calls, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(result.status(), kFutureStatusPending);
  CompletionCallbackToken token =
      result.AddOnCompletion([](const Future&) { FAIL() << "an abandoned run completed"; });
  module_.calls.clear();

  // The table counts three references here, its last result, `result` and the callback, against
  // one last result, so the run counts as held. Removing the callback leaves two, which is still
  // more than one.
  EXPECT_EQ(Run().status(), kFutureStatusPending);  // Held by `result` and its callback.
  result.RemoveOnCompletion(token);
  EXPECT_EQ(Run().status(), kFutureStatusPending);  // Held by `result`.
  EXPECT_TRUE(module_.calls.empty());

  // Only the table's own last result is left now, so the next run may start. It replaces the
  // pending future, whose removed callback never runs.
  result.Release();
  Future resumed = Run();
  // A fresh run starts again at the first function rather than at the one that was unfinished.
  EXPECT_EQ(module_.calls, (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(resumed.status(), kFutureStatusComplete);
  EXPECT_EQ(resumed.error(), 0);
  EXPECT_TRUE(capture_.entries().empty());
}

TEST_F(ModuleInitializerTest, ACompletedResultThatNobodyHoldsRunsAgain) {
  // Gives up the only outside reference at once, so the second run is not blocked although the
  // first one completed.
  Run().Release();
  module_.calls.clear();
  Run();
  EXPECT_EQ(module_.calls, (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(ModuleInitializerTest, MissingDependencyIsReportedAndLeavesTheResultPending) {
  module_.second_results = {kInitResultFailedMissingDependency};
  Future result = Run();
  // The sequence stops at the failing function, so the third is not called and the future is never
  // completed.
  EXPECT_EQ(module_.calls, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(result.status(), kFutureStatusPending);
  EXPECT_EQ(capture_.Texts(kLogLevelAssert),
            std::vector<std::string>{"init_result != kInitResultFailedMissingDependency"});
}

TEST_F(ModuleInitializerTest, RunInitRunsOneFunction) {
  Future result = initializer_.RunInit(app_, &module_, &Third);
  EXPECT_EQ(module_.calls, std::vector<std::string>{"third"});
  EXPECT_EQ(result.status(), kFutureStatusComplete);
}

TEST_F(ModuleInitializerTest, MissingArgumentsAreReportedAndRunNothing) {
  struct Case {
    const char* name;
    App* app;
    bool with_functions;
    std::vector<std::string> asserts;
  };
  const Case cases[] = {
      {"no app", nullptr, true, {"app != nullptr"}},
      {"no functions", app_, false, {"init_fns != nullptr"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The capture gathers entries across cases, so without this the second case would also see the
    // first one's assert.
    capture_.Clear();
    Future result =
        initializer_.RunInitSequence(c.app, &module_, c.with_functions ? kSequence : nullptr, 3);
    EXPECT_EQ(capture_.Texts(kLogLevelAssert), c.asserts);
    // No run has ever started on this initializer, so there is no earlier result to fall back on.
    EXPECT_EQ(result.status(), kFutureStatusUnknownHandle);
  }
  capture_.Clear();
  // RunInit checks its function pointer itself and logs a text of its own, before the sequence
  // code is reached.
  initializer_.RunInit(app_, &module_, nullptr);
  EXPECT_EQ(capture_.Texts(kLogLevelAssert), std::vector<std::string>{"init_fn != nullptr"});
  EXPECT_TRUE(module_.calls.empty());
}

}  // namespace
}  // namespace firebase

#include "firebase/core/log.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "firebase/core/log_internal.h"
#include "firebase/support/log_hook.h"
#include "firebase/support/mutex.h"
#include "testing/log_capture.h"
#include "testing/min_log_level_fixture.h"

namespace firebase {
namespace {

using testing_support::LogCapture;

class LogTest : public testing_support::MinLogLevelFixture {};

TEST_F(LogTest, DefaultLevelWritesInfoAndDropsDebugUntilLowered) {
  LogCapture capture;
  SetMinLogLevel(kLogLevelInfo);
  LogInfo("info %d", 1);
  LogDebug("debug %d", 1);
  // The level is read on each call, so lowering it affects only later messages: "debug 1" is
  // already gone and is not replayed.
  SetMinLogLevel(kLogLevelVerbose);
  LogInfo("info %d", 2);
  LogDebug("debug %d", 2);
  LogAt(kLogLevelVerbose, "verbose %d", 2);
  EXPECT_EQ(capture.Texts(kLogLevelInfo), (std::vector<std::string>{"info 1", "info 2"}));
  EXPECT_EQ(capture.Texts(kLogLevelDebug), (std::vector<std::string>{"debug 2"}));
  EXPECT_EQ(capture.Texts(kLogLevelVerbose), (std::vector<std::string>{"verbose 2"}));
}

TEST_F(LogTest, EachFunctionLogsAtItsLevelAndOnlyLowerLevelsAreDropped) {
  LogCapture capture;
  SetMinLogLevel(kLogLevelWarning);
  LogInfo("dropped");
  // A message at exactly the minimum level passes, because LogAtV drops only levels strictly below
  // it.
  LogWarning("w");
  LogError("e");
  LogAssert("a");
  auto entries = capture.entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].level, kLogLevelWarning);
  EXPECT_EQ(entries[1].level, kLogLevelError);
  EXPECT_EQ(entries[2].level, kLogLevelAssert);
}

TEST_F(LogTest, LongMessageIsCutTo510Characters) {
  LogCapture capture;
  std::string long_text(600, 'x');
  // LogAtV hands vsnprintf 511 of the 512 buffer bytes, and one of those holds the terminator.
  // Indexes 0 to 509 survive, so 'y' is the last character kept and 'z' the first one cut.
  long_text[509] = 'y';
  long_text[510] = 'z';
  LogInfo("%s", long_text.c_str());
  auto texts = capture.Texts(kLogLevelInfo);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].size(), 510u);
  EXPECT_EQ(texts[0].back(), 'y');
}

TEST_F(LogTest, NullSinkRestoresDefaultSinkAndKeepsUserData) {
  void* saved_data = nullptr;
  LogSink saved = GetLogSink(&saved_data);
  int marker = 0;
  SetLogSink(nullptr, &marker);
  void* data = nullptr;
  EXPECT_EQ(GetLogSink(&data), &DefaultLogSink);
  EXPECT_EQ(data, &marker);
  // The stored user data points at a local variable, so it must be replaced before the test
  // returns.
  SetLogSink(saved, saved_data);
}

TEST_F(LogTest, GetLogSinkWithNullOutParameterAssertsAndStillReturnsTheSink) {
  LogCapture capture;
  void* data = nullptr;
  LogSink current = GetLogSink(&data);
  // The failed assertion logs its source text, "callback_data", and returns under the capture, so
  // GetLogSink goes on to its path that skips the out parameter.
  EXPECT_EQ(GetLogSink(nullptr), current);
  EXPECT_TRUE(capture.Has(kLogLevelAssert, "callback_data"));
}

TEST_F(LogTest, SinkThatLogsAgainReentersTheLogMutex) {
  struct Reentrant {
    static void Sink(LogLevel level, const char* message, void* data) {
      auto* texts = static_cast<std::vector<std::string>*>(data);
      // The text is copied before logging again: the nested call formats into the same shared
      // buffer that `message` points to.
      texts->push_back(message);
      // Only the Warning triggers a nested message, so the Info line it produces ends the
      // recursion. The sink runs with the log mutex held, and a non-recursive mutex would deadlock
      // here.
      if (level == kLogLevelWarning) LogInfo("from sink");
    }
  };
  std::vector<std::string> texts;
  void* saved_data = nullptr;
  LogSink saved = GetLogSink(&saved_data);
  SetLogSink(&Reentrant::Sink, &texts);
  LogWarning("outer");
  SetLogSink(saved, saved_data);
  EXPECT_EQ(texts, (std::vector<std::string>{"outer", "from sink"}));
}

TEST_F(LogTest, AssertionFormsLogOnlyWhenFalseAndReturnTheCondition) {
  LogCapture capture;
  int* app = nullptr;
  EXPECT_TRUE(AssertLogged(1 + 1 == 2));
  EXPECT_FALSE(AssertLogged(app != nullptr));
  EXPECT_FALSE(AssertLoggedMessage(false && "parse_schema_ok",
                                   "Failed to load Firebase resource schema: %s.", "oops"));
  auto entries = capture.entries();
  // One entry comes from the failed plain form and two from the failed message form; the true
  // condition adds none.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].level, kLogLevelAssert);
  EXPECT_EQ(entries[0].text, "app != nullptr");
  EXPECT_EQ(entries[1].level, kLogLevelError);
  // The macro turns its argument into source text, so the inner quotes are part of the logged
  // line.
  EXPECT_EQ(entries[1].text, "false && \"parse_schema_ok\"");
  EXPECT_EQ(entries[2].level, kLogLevelAssert);
  EXPECT_EQ(entries[2].text, "Failed to load Firebase resource schema: oops.");
}

TEST_F(LogTest, FailedChecksOfSupportCodeAreLoggedAsAssertions) {
  LogCapture capture;
  ReportFailedCheck(Mutex::kWaitFailedCheck);
  EXPECT_TRUE(capture.Has(kLogLevelAssert, Mutex::kWaitFailedCheck));
}

// The test main has installed the hook, as the Core plugin does when it is registered.
TEST_F(LogTest, SupportCodeLogsAtTheLogsLevelAndReportsFailedExpectationsLikeTheRuntime) {
  LogCapture capture;
  SetMinLogLevel(kLogLevelWarning);
  SupportLog(kSupportLogInfo, "dropped");
  SupportLog(kSupportLogWarning, "kept %d", 1);
  EXPECT_TRUE(SupportCheckMessage(true, "true", "never"));
  EXPECT_FALSE(SupportCheckMessage(false, "false", "message %d", 2));
  // The macro derives the text "false" from its argument, which matches the string passed by hand
  // to SupportCheckMessage above.
  EXPECT_FALSE(AssertLoggedMessage(false, "message %d", 2));
  auto entries = capture.entries();
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[0].level, kLogLevelWarning);
  EXPECT_EQ(entries[0].text, "kept 1");
  // Entry 0 is the kept warning. Each failed expectation then adds an Error and Assert pair,
  // starting at indexes 1 and 3.
  for (size_t first : {1u, 3u}) {
    EXPECT_EQ(entries[first].level, kLogLevelError);
    EXPECT_EQ(entries[first].text, "false");
    EXPECT_EQ(entries[first + 1].level, kLogLevelAssert);
    EXPECT_EQ(entries[first + 1].text, "message 2");
  }
}

// A program that never starts the runtime still sees what support code reports, and a failed
// check still ends it.
TEST_F(LogTest, WithoutTheHookSupportCodeWritesToStandardErrorAndAFailedCheckAborts) {
  LogCapture capture;
  SetSupportLogWriter(nullptr);
  ::testing::internal::CaptureStderr();
  SupportLog(kSupportLogDebug, "dropped");
  SupportLog(kSupportLogWarning, "kept %d", 1);
  SupportLog(kSupportLogError, "%s", "bad");
  std::string written = ::testing::internal::GetCapturedStderr();
  // Reinstalled before the checks, so that later tests find support code routed through the log
  // again.
  InstallSupportLogHook();
  EXPECT_EQ(written, "WARNING: kept 1\nERROR: bad\n");
  EXPECT_TRUE(capture.entries().empty());

  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The statement clears the writer again because the hook is back in place. It runs in a child
  // process, so the parent keeps its hook.
  EXPECT_DEATH(
      {
        SetSupportLogWriter(nullptr);
        ReportFailedCheck("inbuf_len >= 0");
      },
      "ASSERT: inbuf_len >= 0");
}

TEST_F(LogTest, DefaultSinkWritesPrefixMessageAndNewlineToStandardOutput) {
  ::testing::internal::CaptureStdout();
  DefaultLogSink(kLogLevelWarning, "careful", nullptr);
  // Verbose is written whatever the minimum level is, since filtering happens in LogAtV and not in
  // the sink.
  DefaultLogSink(kLogLevelVerbose, "chatty", nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "WARNING: careful\nVERBOSE: chatty\n");
}

std::string DebuggerText(size_t size, LogLevel level, const char* format, ...) {
  // The filler makes a missing terminator show up instead of being hidden by zeroed memory. `size`
  // must be at least 1, because the formatter writes nothing for 0.
  std::vector<char> buffer(size, '#');
  va_list args;
  va_start(args, format);
  FormatDebuggerText(buffer.data(), buffer.size(), level, format, args);
  va_end(args);
  return buffer.data();
}

TEST_F(LogTest, DebuggerTextHasThePrefixNoNewlineAndIsCutToItsBuffer) {
  EXPECT_EQ(DebuggerText(1024, kLogLevelError, "%s %d", "bad", 7), "ERROR: bad 7");
  std::string long_text(2000, 'x');
  std::string cut = DebuggerText(1024, kLogLevelInfo, "%s", long_text.c_str());
  // "INFO: " takes 6 bytes, which leaves vsnprintf 1024 - 1 - 6 = 1017, or 1016 characters and a
  // terminator: 6 + 1016 = 1022.
  EXPECT_EQ(cut.size(), 1022u);
  EXPECT_EQ(cut.substr(0, 6), "INFO: ");
}

TEST_F(LogTest, DefaultSinkAbortsOnAssert) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The empty pattern accepts whatever standard error holds; the message itself goes to standard
  // output, so only the death is checked.
  EXPECT_DEATH(DefaultLogSink(kLogLevelAssert, "the end", nullptr), "");
}

TEST_F(LogTest, ThreadsLoggingAtOnceEachDeliverWholeMessages) {
  LogCapture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) LogInfo("thread %d message %d", t, i);
    });
  }
  for (auto& thread : threads) thread.join();
  auto texts = capture.Texts(kLogLevelInfo);
  EXPECT_EQ(texts.size(), 800u);
  // Threads share one format buffer, so a text with a damaged start would mean formatting and
  // delivery were not under one lock.
  for (const auto& text : texts) EXPECT_EQ(text.rfind("thread ", 0), 0u) << text;
}

}  // namespace
}  // namespace firebase

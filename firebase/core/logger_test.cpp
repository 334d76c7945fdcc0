/*
 * Checks how the level of a Logger combines with the process-wide level behind SystemLogger. The
 * first is private to each object, while the second is shared with the free functions.
 */
#include "firebase/core/logger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/log_capture.h"
#include "testing/min_log_level_fixture.h"

namespace firebase {
namespace {

using testing_support::LogCapture;

class LoggerTest : public testing_support::MinLogLevelFixture {};

TEST_F(LoggerTest, SystemLoggerLevelIsTheProcessWideLevel) {
  SystemLogger::GetInstance().SetMinLevel(kLogLevelError);
  EXPECT_EQ(GetMinLogLevel(), kLogLevelError);
  SetMinLogLevel(kLogLevelDebug);
  EXPECT_EQ(SystemLogger::GetInstance().GetMinLevel(), kLogLevelDebug);
}

TEST_F(LoggerTest, MessagesPassTheLoggerLevelAndThenTheProcessWideLevel) {
  LogCapture capture;
  SetMinLogLevel(kLogLevelInfo);
  Logger logger(&SystemLogger::GetInstance());
  EXPECT_EQ(logger.GetMinLevel(), kLogLevelVerbose);

  // Debug (1) passes the logger's Verbose (0) but falls below the process-wide Info (2).
  logger.LogDebug("debug dropped by the process-wide level");
  logger.LogWarning("warning %d", 1);
  logger.SetMinLevel(kLogLevelError);
  // Warning (3) would pass the process-wide Info, so only the logger's new Error level (4) can
  // drop it.
  logger.LogWarning("warning dropped by the logger");
  logger.LogError("error %s", "kept");
  logger.LogAt(kLogLevelAssert, "assert %d", 5);

  auto entries = capture.entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].level, kLogLevelWarning);
  EXPECT_EQ(entries[0].text, "warning 1");
  EXPECT_EQ(entries[1].text, "error kept");
  EXPECT_EQ(entries[2].level, kLogLevelAssert);
}

TEST_F(LoggerTest, LoggerLevelDoesNotChangeTheProcessWideLevel) {
  SetMinLogLevel(kLogLevelInfo);
  Logger logger(&SystemLogger::GetInstance());
  logger.SetMinLevel(kLogLevelAssert);
  // Raising the logger to Assert touches only its own field, so other users of the log still get
  // Info.
  EXPECT_EQ(GetMinLogLevel(), kLogLevelInfo);
}

}  // namespace
}  // namespace firebase

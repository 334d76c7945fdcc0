/*
 * Checks the ring of last log lines directly through Add and then behind the real log. A helper
 * copies the ring's lines into strings, and the tests compare these with what was added. The tests
 * that install a ring put a log capture in place first, because the ring hands each line on to the
 * sink it finds at that moment.
 */
#include "crash/log_ring.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "firebase/core/config_loader.h"
#include "firebase/core/log.h"
#include "testing/log_capture.h"
#include "testing/planted_config.h"
#include "testing/temp_dir.h"

namespace crash {
namespace {

std::vector<std::string> Lines(const LogRing& ring) {
  std::vector<std::string> lines;
  // Copies each line, since the pointer leads into a slot that later additions overwrite.
  ring.ForEachLine([&](const char* line) { lines.emplace_back(line); });
  return lines;
}

TEST(LogRingTest, KeepsTheLastLinesOldestFirst) {
  struct Case {
    const char* name;
    int added;
  };
  for (const Case& c : {Case{"none", 0}, Case{"a few", 3}, Case{"exactly full", 64},
                        Case{"one over", 65}, Case{"many rounds", 1000}}) {
    SCOPED_TRACE(c.name);
    auto ring = std::make_unique<LogRing>();
    for (int i = 0; i < c.added; ++i) ring->Add("INFO: ", std::to_string(i).c_str());
    std::vector<std::string> lines = Lines(*ring);
    int kept = c.added < 64 ? c.added : 64;
    // Stops the test on a wrong count, because the loop below indexes up to `kept`.
    ASSERT_EQ(lines.size(), static_cast<size_t>(kept));
    for (int i = 0; i < kept; ++i) {
      EXPECT_EQ(lines[i], "INFO: " + std::to_string(c.added - kept + i));
    }
  }
}

TEST(LogRingTest, CutsALongLineToItsSlot) {
  static LogRing ring;
  std::string long_text(600, 'x');
  ring.Add("WARNING: ", long_text.c_str());
  ring.Add(nullptr, "short");
  std::vector<std::string> lines = Lines(ring);
  ASSERT_EQ(lines.size(), 2u);
  // A slot holds 255 characters before its terminating zero; the prefix takes 9, leaving 246 of
  // the 600.
  EXPECT_EQ(lines[0], "WARNING: " + std::string(LogRing::kLineSize - 1 - 9, 'x'));
  EXPECT_EQ(lines[1], "short");
}

TEST(LogRingTest, TakesEveryLineTheLogWritesAndHandsItOnUnchanged) {
  testing_support::LogCapture capture;  // The sink the ring hands on to, restored at the end.
  // Static because an installed ring has to outlive the test body: the sink keeps a plain pointer
  // to it.
  static LogRing ring;
  InstallLogRing(&ring);
  firebase::LogInfo("first %d", 1);
  firebase::LogDebug("below the minimum level");
  firebase::LogError("second");
  (void)AssertLogged(1 == 2);
  // The ring's copies carry the level prefix, while the capture below gets the bare message. The
  // debug line reaches neither.
  EXPECT_EQ(Lines(ring),
            (std::vector<std::string>{"INFO: first 1", "ERROR: second", "ASSERT: 1 == 2"}));
  EXPECT_EQ(capture.Texts(firebase::kLogLevelInfo), std::vector<std::string>{"first 1"});
  EXPECT_EQ(capture.Texts(firebase::kLogLevelError), std::vector<std::string>{"second"});
  EXPECT_EQ(capture.Texts(firebase::kLogLevelAssert), std::vector<std::string>{"1 == 2"});
}

// The ring is what a crash report shows of the log, so it keeps secrets out as the log does: a
// configuration file that carries an API key, well formed or not, leaves none of it there.
TEST(LogRingTest, KeepsNoPartOfAPlantedApiKey) {
  testing_support::LogCapture capture;
  static LogRing ring;
  InstallLogRing(&ring);
  testing_support::TempDir dir;
  for (const testing_support::PlantedConfig& config : testing_support::PlantedKeyConfigs()) {
    firebase::AppOptions options;
    std::string path = dir.WriteFile(std::string(config.name) + ".json", config.text);
    EXPECT_EQ(firebase::LoadConfigFile(path.c_str(), &options), config.error.empty())
        << config.name;
  }
  std::vector<std::string> lines = Lines(ring);
  // Without this lower bound, an empty ring would pass the loop below unnoticed.
  EXPECT_GE(lines.size(), testing_support::PlantedKeyConfigs().size() - 1);
  for (const std::string& line : lines) {
    EXPECT_FALSE(testing_support::ShowsPartOfKey(line)) << line;
  }
}

}  // namespace
}  // namespace crash

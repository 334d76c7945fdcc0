/*
 * Runs StartFailureMessage over a table of inputs and compares the whole text, so a change to the
 * wording, the blank lines or the limits fails here. Each case gives only the middle part, and the
 * loop puts heading and remedy around it. The expected texts use the plain numbers 400 and 12, so
 * new limits in the header need new cases.
 */
#include "runner/start_failure_message.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Repeated because the originals are local to their source file; these include the blank lines
// that the function adds separately.
constexpr char kHeading[] = "Tarvel could not start:\n\n";
constexpr char kRemedy[] = "\n\nReinstalling Tarvel may mend this.";

TEST(StartFailureMessageTest, SaysWhatWasPrintedAndThatReinstallingMayMendIt) {
  struct Case {
    const char* name;
    std::string printed;
    std::string expected;  // between the heading and the remedy
  };
  // 15 bytes come before the run of x, so the cut at 400 falls inside it, between single-byte
  // characters.
  const std::string long_line = "the folder \"C:\\" + std::string(500, 'x') + "\" is missing";
  // A two-byte character across the cut at 400 bytes: cut before it.
  const std::string accented = std::string(399, 'a') + "\xC3\xA9" + "tail";
  std::string many;
  for (int i = 1; i <= 14; ++i) many += "line " + std::to_string(i) + "\n";
  std::string twelve;
  for (int i = 1; i <= 12; ++i)
    twelve += (i > 1 ? "\n" : "") + std::string("line ") + std::to_string(i);
  const Case kCases[] = {
      {"the engine's reason and the wrapper's line",
       "flutter_windows: the engine cannot start: the folder \"C:\\Program Files\\Tarvel\\data\" "
       "is missing\nFailed to create view controller.\n",
       "flutter_windows: the engine cannot start: the folder \"C:\\Program Files\\Tarvel\\data\" "
       "is missing\nFailed to create view controller."},
      {"Windows line ends, blank lines and trailing spaces dropped",
       "\r\n  first  \r\n\r\n\tsecond\r\n", "  first\n\tsecond"},
      {"nothing printed", "", "Its window could not be created."},
      {"only blank lines", "\n\r\n \n", "Its window could not be created."},
      {"no line end at the end", "Failed to create view controller.",
       "Failed to create view controller."},
      {"a long line is cut", long_line, long_line.substr(0, 400) + "\xE2\x80\xA6"},
      {"cut at a character's start", accented, std::string(399, 'a') + "\xE2\x80\xA6"},
      {"at most twelve lines", many, twelve + "\n\xE2\x80\xA6"},
      {"non-ASCII folder names as printed",
       "the folder \"C:\\Users\\J\xC3\xB6rg\\data\" is missing",
       "the folder \"C:\\Users\\J\xC3\xB6rg\\data\" is missing"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StartFailureMessage(c.printed), kHeading + c.expected + kRemedy);
  }
}

}  // namespace

/*
 * Checks the conversion of single arguments directly, and the reading of a whole command line
 * through a child process. The probe program prints its arguments as hex digits, which
 * ArgumentsOfProbe turns back into UTF-8 bytes, so empty and non-ASCII arguments can be told apart
 * in its output. Above all, an argument that can't be converted must still hold its position.
 */
#include "runner/command_line.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "testing/child_process.h"

namespace {

using testing_support::ChildProcess;
using testing_support::QuoteArgument;

TEST(ArgumentToUtf8Test, ConvertsValidTextAndEmptiesInvalidText) {
  struct Case {
    const char* name;
    std::wstring input;
    std::string expected;
  };
  const Case kCases[] = {
      {"empty", L"", ""},
      {"ascii", L"hello", "hello"},
      {"two-byte and three-byte", L"w\u00F6rld \u20AC", "w\xC3\xB6rld \xE2\x82\xAC"},
      {"surrogate pair", std::wstring{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
      {"unpaired high surrogate", std::wstring{L'a', 0xD800, L'b'}, ""},
      {"unpaired low surrogate", std::wstring{0xDC00}, ""},
      {"high surrogate at the end", std::wstring{L'a', 0xDBFF}, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ArgumentToUtf8(c.input.c_str()), c.expected);
  }
  EXPECT_EQ(ArgumentToUtf8(nullptr), "");
}

TEST(ArgumentToUtf8Test, ConvertsAtMost32767Units) {
  EXPECT_EQ(ArgumentToUtf8(std::wstring(32767, L'x').c_str()), std::string(32767, 'x'));
  // Longer text is cut, not refused: units 32768 to 40000 are dropped.
  EXPECT_EQ(ArgumentToUtf8(std::wstring(40000, L'y').c_str()), std::string(32767, 'y'));
}

// ReadCommandLineArguments reads the process's own command line, so each case runs a small
// program with a command line of the test's making.
std::vector<std::string> ArgumentsOfProbe(const std::wstring& arguments) {
  // Only the program's name is quoted here; the rest is appended as given, so each case chooses
  // its own spaces and quotes.
  ChildProcess probe(QuoteArgument(L"runner_command_line_probe.exe") + arguments);
  EXPECT_TRUE(probe.started());
  std::optional<DWORD> code = probe.Wait(std::chrono::seconds(60));
  EXPECT_EQ(code, std::optional<DWORD>(0));
  std::vector<std::string> found;
  std::istringstream lines(probe.Output());
  std::string line;
  while (std::getline(lines, line)) {
    // Text-mode output on Windows ends lines with \r\n, and getline removes just the \n.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("argument:", 0) != 0) continue;
    std::string hex = line.substr(9), bytes;
    // Two digits make one byte: "c3a9" gives 0xC3 and 0xA9, and an empty argument leaves an empty
    // string.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
      bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    found.push_back(bytes);
  }
  return found;
}

TEST(ReadCommandLineArgumentsTest, ProgramNameIsNeverAnArgument) {
  EXPECT_EQ(ArgumentsOfProbe(L""), std::vector<std::string>{});
}

TEST(ReadCommandLineArgumentsTest, EmptyArgumentKeepsItsPlace) {
  EXPECT_EQ(ArgumentsOfProbe(L" a \"\" \"b c\""), (std::vector<std::string>{"a", "", "b c"}));
}

TEST(ReadCommandLineArgumentsTest, UnpairedSurrogateBecomesEmptyAndLaterArgumentsKeepPositions) {
  std::wstring arguments = L" first ";
  arguments += std::wstring{L'x', 0xD800, L'y'};
  arguments += L" \u00E9t\u00E9";
  EXPECT_EQ(ArgumentsOfProbe(arguments),
            (std::vector<std::string>{"first", "", "\xC3\xA9t\xC3\xA9"}));
}

}  // namespace

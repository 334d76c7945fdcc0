// The crash handler in a process that really crashes: crash_probe.exe, which installs it as
// Tarvel.exe does and then crashes in one of the ways a shipped program dies.

#include "crash/crash_handler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/windows_support.h"
#include "crash/crash_report.h"
#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace crash {
namespace {

namespace fs = std::filesystem;
using testing_support::ChildProcess;
using testing_support::QuoteArgument;
using testing_support::TempDir;

// Generous: the handler itself gives up after 30 seconds.
constexpr std::chrono::seconds kPatience(90);

// The probe is looked for beside the running test executable, so the tests do not depend on the
// current directory.
fs::path ProbePath() {
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return fs::path(std::wstring(path, length)).parent_path() / "crash_probe.exe";
}

// What one finished probe left behind. `exit_code` is empty when the probe did not end within the
// patience, so a hang can be told from every real code, 0 included.
struct ProbeRun {
  std::optional<DWORD> exit_code;
  std::string output;
};

// Returns as soon as the process is launched, so a test can have several probes running and wait
// for them later. The check is an EXPECT because gtest's ASSERT macros need a function that
// returns void.
std::unique_ptr<ChildProcess> StartProbe(const std::string& kind, const fs::path& folder) {
  std::wstring line = QuoteArgument(ProbePath().wstring()) + L" " +
                      QuoteArgument(base::Utf16FromUtf8(kind)) + L" " +
                      QuoteArgument(folder.wstring());
  auto probe = std::make_unique<ChildProcess>(line);
  EXPECT_TRUE(probe->started());
  return probe;
}

ProbeRun RunProbe(const std::string& kind, const fs::path& folder) {
  std::unique_ptr<ChildProcess> probe = StartProbe(kind, folder);
  ProbeRun run;
  run.exit_code = probe->Wait(kPatience);
  run.output = probe->Output();
  return run;
}

// Binary mode keeps the bytes as they are on disk: dumps are not text, and the exact line-end
// checks on reports would otherwise see translated ones. A file that cannot be opened gives an
// empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The report files of `folder`, by name.
std::vector<fs::path> Files(const fs::path& folder, const char* extension) {
  std::vector<fs::path> files;
  // With the error code, a folder that is missing or cannot be opened gives an empty list instead
  // of an exception. The test with the unwritable folder relies on that.
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (entry.path().extension() == extension) files.push_back(entry.path());
  }
  // Directory order is unspecified. Report names carry date and time from the left, so name order
  // is age order: front() is the oldest, back() the newest.
  std::sort(files.begin(), files.end());
  return files;
}

// Codes are compared as text so that a failure prints 0xc0000005 rather than 3221225477.
std::string Hex8(DWORD code) {
  char text[16];
  snprintf(text, sizeof(text), "0x%08lx", static_cast<unsigned long>(code));
  return text;
}

TEST(CrashHandlerTest, EachKindOfCrashEndsWithItsCodeAndLeavesAReportAndADump) {
  // With MinGW's static C++ runtime a pure virtual call is a call of address 0
  // (__cxa_pure_virtual is a weak reference nothing defines): an access violation whose next
  // frame is the caller.
  struct Case {
    const char* kind;
    DWORD code;
    // The very pointer kWarning means that the log ends with that warning followed by `kind`; any
    // other value is the whole last line.
    const char* last_log_line;
  };
  const char* kWarning = "WARNING: crash probe about to crash: ";
  const Case cases[] = {
      {"null", 0xC0000005, kWarning},
      {"throw-through-c", kExitCodeTerminate, kWarning},
      {"escape", kExitCodeTerminate, kWarning},
      {"pure-virtual", 0xC0000005, kWarning},
      {"check", kExitCodeAbort, "ASSERT: apps == 1"},
  };
  // All at once: each waits for its minidump, which under Wine takes seconds.
  std::vector<std::unique_ptr<TempDir>> folders;
  // Declared after `folders`, so destroyed before it: each process object goes before the folder
  // its probe writes to.
  std::vector<std::unique_ptr<ChildProcess>> probes;
  for (const Case& c : cases) {
    folders.push_back(std::make_unique<TempDir>());
    probes.push_back(StartProbe(c.kind, folders.back()->path() / "reports"));
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.kind);
    fs::path folder = folders[i]->path() / "reports";
    std::optional<DWORD> exit_code = probes[i]->Wait(kPatience);
    // An ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(exit_code.has_value()) << "the probe did not end";
    EXPECT_EQ(Hex8(*exit_code), Hex8(c.code)) << probes[i]->Output();

    std::vector<fs::path> texts = Files(folder, ".txt");
    std::vector<fs::path> dumps = Files(folder, ".dmp");
    ASSERT_EQ(texts.size(), 1u) << probes[i]->Output();
    ASSERT_EQ(dumps.size(), 1u);
    // The shared stem is what pairs a report with its dump; "MDMP" is the signature every minidump
    // file starts with.
    EXPECT_EQ(texts[0].stem(), dumps[0].stem());
    EXPECT_EQ(ReadFile(dumps[0]).substr(0, 4), "MDMP");

    std::string report = ReadFile(texts[0]);
    // Each element must be a std::string, or the type of the braced list cannot be deduced; hence
    // the explicit conversions of plain literals. A leading newline pins the text to the start of
    // a line. Frame #1 must lie in the probe even for "pure-virtual", whose own frame is at
    // address 0.
    for (const std::string& expected : {
             std::string("\nVersion: probe-1.2.3\n"),
             "\nException: " + Hex8(c.code) + " " + ExceptionName(c.code) + " at 0x",
             "\nDump: " + dumps[0].filename().u8string() + "\n",
             std::string("\n  #1 crash_probe.exe+0x"),
             std::string(" crash_probe.exe stamp 0x"),
             std::string(" ntdll.dll stamp 0x"),
             std::string("\nINFO: crash probe line 79\n"),
             std::string("\nWARNING: crash probe about to crash: ") + c.kind + "\n",
         }) {
      EXPECT_NE(report.find(expected), std::string::npos) << expected << "\n" << report;
    }
    // The ring's last lines only, up to the last one before the crash.
    EXPECT_EQ(report.find("crash probe line 0\n"), std::string::npos) << report;
    // This compares pointers, not text, which works because the table copies kWarning itself.
    std::string last_line =
        c.last_log_line == kWarning ? kWarning + std::string(c.kind) : c.last_log_line;
    // The 2 counts the newlines on both sides. "ASSERT: apps == 1" has 17 characters, so the
    // report's last 19 are compared, and nothing may follow the final log line.
    EXPECT_EQ(report.substr(report.size() - last_line.size() - 2), "\n" + last_line + "\n");
  }
}

TEST(CrashHandlerTest, WithoutACrashNothingIsWrittenAndTheExitCodeStays) {
  TempDir temp;
  ProbeRun run = RunProbe("none", temp.path() / "reports");
  // A probe that hangs fails here too, as an empty optional never equals 0.
  EXPECT_EQ(run.exit_code, std::optional<DWORD>(0));
  // Not even the folder: only a crash makes it.
  EXPECT_FALSE(fs::exists(temp.path() / "reports"));
}

TEST(CrashHandlerTest, WhenTheReportCannotBeWrittenTheProcessStillEndsWithItsCodeAtOnce) {
  TempDir temp;
  // A folder below a file can be neither made nor written.
  temp.WriteFile("file", "not a folder");
  struct Case {
    const char* name;
    const char* kind;
    fs::path folder;
  };
  // Both probes must still end with the access violation that started the crash, whatever then
  // went wrong with the report.
  const Case cases[] = {
      {"unwritable folder", "null", temp.path() / "file" / "reports"},
      {"a crash inside the handler", "broken-handler", temp.path() / "broken"},
  };
  // Taken before either probe starts. They run side by side, so the single limit at the end covers
  // both.
  auto started = std::chrono::steady_clock::now();
  std::vector<std::unique_ptr<ChildProcess>> probes;
  for (const Case& c : cases) probes.push_back(StartProbe(c.kind, c.folder));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    std::optional<DWORD> exit_code = probes[i]->Wait(kPatience);
    ASSERT_TRUE(exit_code.has_value()) << "the probe hangs";
    EXPECT_EQ(Hex8(*exit_code), Hex8(0xC0000005)) << probes[i]->Output();
    EXPECT_TRUE(Files(cases[i].folder, ".txt").empty());
  }
  // Not the crashing thread's patience running out (30 seconds): the handler gave up at once.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(25));
}

TEST(CrashHandlerTest, AnEleventhReportRemovesTheOldest) {
  TempDir temp;
  std::vector<std::string> stems;
  for (int i = 0; i < 10; ++i) {
    // Ten pairs whose names rise with i: i / 5 + 1 gives the day, i % 5 the second, so i = 7 is
    // crash-20200102-000002-0000000042.
    stems.push_back("crash-2020010" + std::to_string(i / 5 + 1) + "-00000" + std::to_string(i % 5) +
                    "-0000000042");
    temp.WriteFile(stems.back() + ".txt", "older report");
    temp.WriteFile(stems.back() + ".dmp", "MDMP");
  }
  ProbeRun run = RunProbe("null", temp.path());
  std::vector<fs::path> texts = Files(temp.path(), ".txt");
  std::vector<fs::path> dumps = Files(temp.path(), ".dmp");
  ASSERT_EQ(texts.size(), 10u) << run.output;
  ASSERT_EQ(dumps.size(), 10u);
  // Ten old pairs and the new one make eleven, so stems[0] must be gone, text and dump alike,
  // leaving stems[1] in front.
  EXPECT_EQ(texts.front().stem().u8string(), stems[1]);
  EXPECT_EQ(dumps.front().stem().u8string(), stems[1]);
  EXPECT_NE(ReadFile(texts.back()).find("EXCEPTION_ACCESS_VIOLATION"), std::string::npos);
}

TEST(CrashHandlerTest, ASecondThreadCrashingWhileTheFirstIsReportedWaitsForTheEnd) {
  TempDir temp;
  ProbeRun run = RunProbe("two-threads", temp.path());
  ASSERT_TRUE(run.exit_code.has_value()) << "the probe hangs";
  EXPECT_EQ(Hex8(*run.exit_code), Hex8(0xC0000005)) << run.output;
  std::vector<fs::path> texts = Files(temp.path(), ".txt");
  std::vector<fs::path> dumps = Files(temp.path(), ".dmp");
  // One pair for two crashing threads: the second must neither write a report of its own nor end
  // the process before the first one's dump is complete.
  ASSERT_EQ(texts.size(), 1u);
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(ReadFile(dumps[0]).substr(0, 4), "MDMP");
}

}  // namespace
}  // namespace crash

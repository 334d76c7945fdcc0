/*
 * Checks the crash report from its smallest part up: numbers and text written into a fixed buffer,
 * names for exception codes, a whole report, and the trimming of a folder of old reports. The
 * report test fills the facts by hand with invented modules, frames and a log ring, formats them
 * and looks up each expected line, so extra lines elsewhere in the report do not fail it. Only the
 * log lines are tied to a position, the end. The trimming test creates files in a temporary folder
 * and compares the names that remain.
 */
#include "crash/crash_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "crash/log_ring.h"
#include "crash/report_writer.h"
#include "testing/temp_dir.h"

namespace crash {
namespace {

namespace fs = std::filesystem;

// A final newline adds no empty last entry, because the loop ends once `start` reaches the size:
// "a\nb\n" gives "a" and "b". The report test depends on this when it takes the last two entries
// as log lines.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

ModuleFacts Module(const char* name, uint64_t base, uint32_t size, uint32_t stamp,
                   const char* debug_file = nullptr, uint32_t crc = 0) {
  ModuleFacts module;
  // strncpy fills the rest of the field with zeros, so a name shorter than the copied length ends
  // properly whatever the field held before.
  std::strncpy(module.name, name, sizeof(module.name) - 1);
  module.base = base;
  module.size = size;
  module.time_stamp = stamp;
  if (debug_file != nullptr) {
    module.has_debug_link = true;
    std::strncpy(module.debug_file, debug_file, sizeof(module.debug_file) - 1);
    module.debug_crc = crc;
  }
  return module;
}

TEST(ReportWriterTest, WritesNumbersByHand) {
  struct Case {
    const char* expected;
    bool hex;
    uint64_t value;
    int width;
  };
  // The width is a minimum: 7 at width 4 gives "0007", while 12345 at width 2 keeps its five
  // digits. Zero must still give one digit, and UINT64_MAX gives the longest run in either base,
  // 20 decimal or 16 hexadecimal digits.
  for (const Case& c :
       {Case{"0", false, 0, 1}, Case{"0007", false, 7, 4},
        Case{"18446744073709551615", false, UINT64_MAX, 1}, Case{"12345", false, 12345, 2},
        Case{"0x0", true, 0, 1}, Case{"0xc0000005", true, 0xC0000005, 8},
        Case{"0x00000000000000ff", true, 0xFF, 16},
        Case{"0xffffffffffffffff", true, UINT64_MAX, 1}}) {
    SCOPED_TRACE(c.expected);
    char buffer[64];
    ReportWriter out(buffer, sizeof(buffer));
    if (c.hex) {
      out.Hex(c.value, c.width);
    } else {
      out.Decimal(c.value, c.width);
    }
    EXPECT_STREQ(out.text(), c.expected);
    EXPECT_FALSE(out.truncated());
  }
}

TEST(ReportWriterTest, CutsWhatDoesNotFitAndStaysTerminated) {
  char buffer[8];
  // With no zero byte in the buffer beforehand, a terminator found later must have been written by
  // the writer.
  std::memset(buffer, '#', sizeof(buffer));
  ReportWriter out(buffer, sizeof(buffer));
  // Eight bytes leave seven for text: "abcde" takes five and "0x" two, so the digits of 0x1234 are
  // all dropped.
  out.Text("abcde").Hex(0x1234);
  EXPECT_STREQ(buffer, "abcde0x");
  EXPECT_EQ(out.size(), 7u);
  EXPECT_TRUE(out.truncated());
}

TEST(CrashReportTest, NamesTheCodesOfTheSystemAndOurs) {
  EXPECT_STREQ(ExceptionName(0xC0000005), "EXCEPTION_ACCESS_VIOLATION");
  EXPECT_STREQ(ExceptionName(0xC00000FD), "EXCEPTION_STACK_OVERFLOW");
  EXPECT_STREQ(ExceptionName(kExitCodeAbort), "abort");
  EXPECT_STREQ(ExceptionName(kExitCodeTerminate), "std::terminate");
  EXPECT_STREQ(ExceptionName(kExitCodePureVirtualCall), "pure virtual call");
  EXPECT_STREQ(ExceptionName(kExitCodeInvalidParameter), "invalid parameter to the C runtime");
  EXPECT_STREQ(ExceptionName(0x12345678), "unknown exception");
  // Ours never meet a normal exit code or a system status.
  for (uint32_t code :
       {kExitCodeAbort, kExitCodeTerminate, kExitCodePureVirtualCall, kExitCodeInvalidParameter}) {
    // Bit 29 marks a code defined by an application in the Windows status layout; system codes
    // leave it clear.
    EXPECT_NE(code & 0x20000000u, 0u);
  }
}

TEST(CrashReportTest, SaysWhereEachFrameIsAndWhichDebugFileEachModuleNeeds) {
  static LogRing ring;
  ring.Add("INFO: ", "started");
  ring.Add("ASSERT: ", "apps == 1");
  ModuleFacts modules[] = {
      Module("Tarvel.exe", 0x140000000, 0x20000, 0x5F3E2A10, "Tarvel.exe.debug", 0x0BADF00D),
      Module("ntdll.dll", 0x7FFA00000000, 0x1F0000, 0x12345678),
  };
  // The first frame is 0x1234 above the base of Tarvel.exe and the second 0x1000 above that of
  // ntdll.dll. 0xDEAD lies below both modules, so it must be printed as a bare address.
  uint64_t frames[] = {0x140001234, 0x7FFA00001000, 0xDEAD};
  CrashFacts facts;
  facts.year = 2031;
  facts.month = 2;
  facts.day = 3;
  facts.hour = 4;
  facts.minute = 5;
  facts.second = 6;
  facts.version = "1.0.22+42";
  facts.process_id = 4321;
  facts.thread_id = 77;
  facts.code = 0xC0000005;
  facts.address = 0x140001234;
  // An access kind of 1 means a write, which the report words as "writing" before the address.
  facts.access = 1;
  facts.access_address = 0x10;
  facts.dump_file = "crash-20310203-040506-0000004321.dmp";
  facts.frames = frames;
  facts.frame_count = 3;
  facts.modules = modules;
  facts.module_count = 2;
  facts.log = &ring;

  static char buffer[8192];
  ReportWriter out(buffer, sizeof(buffer));
  FormatCrashReport(facts, &out);
  // The log ends the report, so a buffer that is too small would lose those lines first.
  ASSERT_FALSE(out.truncated());
  std::vector<std::string> lines = SplitLines(out.text());
  for (const char* line : {
           "Time (UTC): 2031-02-03 04:05:06",
           "Version: 1.0.22+42",
           "Process: 4321, thread 77",
           "Exception: 0xc0000005 EXCEPTION_ACCESS_VIOLATION at 0x140001234 in Tarvel.exe+0x1234, "
           "writing 0x10",
           "Dump: crash-20310203-040506-0000004321.dmp",
           "  #0 Tarvel.exe+0x1234",
           "  #1 ntdll.dll+0x1000",
           "  #2 0xdead (no module)",
           "  0x0000000140000000 0x00020000 Tarvel.exe stamp 0x5f3e2a10 debuglink "
           "Tarvel.exe.debug crc 0x0badf00d",
           "  0x00007ffa00000000 0x001f0000 ntdll.dll stamp 0x12345678",
           "INFO: started",
           "ASSERT: apps == 1",
       }) {
    EXPECT_TRUE(HasLine(lines, line)) << line << "\n" << out.text();
  }
  // The log comes last, in its order.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "INFO: started");
  EXPECT_EQ(lines.back(), "ASSERT: apps == 1");

  char stem[64];
  // The process id is padded to ten digits, 4321 becoming 0000004321, and the time fields have
  // fixed widths too, so sorting the names as text sorts them by time.
  ReportWriter stem_out(stem, sizeof(stem));
  FormatReportStem(facts, &stem_out);
  EXPECT_STREQ(stem, "crash-20310203-040506-0000004321");
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().u8string());
  }
  // A directory iterator gives no particular order, so the names are sorted before they are
  // compared.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(CrashReportTest, TrimmingRemovesTheOldestReportsWholeAndNothingElse) {
  testing_support::TempDir temp;
  // Eleven reports (text and dump, one without its dump), the first of another century's day,
  // and files that are no reports.
  std::vector<std::string> stems = {"crash-19991231-235959-0000000001"};
  // One digit follows "04050", so the seconds run from 00 to 09 and the stems stay in time order.
  for (int i = 0; i < 10; ++i) {
    stems.push_back("crash-20310203-04050" + std::to_string(i) + "-0000004321");
  }
  for (const std::string& stem : stems) {
    temp.WriteFile(stem + ".txt", "report");
    // The report without a dump is the second oldest, one of the two that must go, so trimming has
    // to cope with the absent file.
    if (stem != stems[1]) temp.WriteFile(stem + ".dmp", "MDMP");
  }
  temp.WriteFile("notes.txt", "mine");
  temp.WriteFile("heartbeats-x", "data");

  // Nine of the eleven reports, those from index 2 on, are expected to stay. That matches a
  // `kReportsKept` of 10, which makes the bound here 9.
  TrimReportFolder(temp.path(), kReportsKept - 1);
  std::vector<std::string> expected = {"heartbeats-x", "notes.txt"};
  for (size_t i = 2; i < stems.size(); ++i) {
    expected.push_back(stems[i] + ".dmp");
    expected.push_back(stems[i] + ".txt");
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(temp.path()), expected);

  // A folder within the bound, and one that does not exist, are left as they are.
  TrimReportFolder(temp.path(), kReportsKept - 1);
  EXPECT_EQ(Names(temp.path()), expected);
  TrimReportFolder(temp.path() / "missing", 0);
}

}  // namespace
}  // namespace crash

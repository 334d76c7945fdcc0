#ifndef CRASH_CRASH_REPORT_H_
#define CRASH_CRASH_REPORT_H_

// Errors: formatting never fails (text that does not fit is cut); trimming the folder ignores
// what it cannot list or remove.

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "crash/log_ring.h"
#include "crash/report_writer.h"

namespace crash {

// Exit codes of the crashes that are no structured exception of the system (those end the
// process with the exception's own code, 0xC0000005 for an access violation and so on). The
// customer bit (0x20000000) keeps them apart from every system status.
//
// std::abort: a failed internal check (an Assert-level log line under the default sink), and
// every end that a GCC C++ runtime takes through abort: std::terminate and a pure virtual call
// in a library that carries a C++ runtime of its own (the plugin libraries, app.so).
constexpr uint32_t kExitCodeAbort = 0xE0000003;
// std::terminate in Tarvel.exe's own C++ runtime (an exception that escapes, one thrown through
// a noexcept or C function, a GCC pure virtual call in Tarvel.exe).
constexpr uint32_t kExitCodeTerminate = 0xE0000004;
// The C runtime's pure-virtual-call handler (`_purecall`).
constexpr uint32_t kExitCodePureVirtualCall = 0xE0000005;
// The C runtime's invalid-parameter handler.
constexpr uint32_t kExitCodeInvalidParameter = 0xE0000006;

// The name of an exception code as the report writes it ("EXCEPTION_ACCESS_VIOLATION", "abort",
// ...), or "unknown exception".
const char* ExceptionName(uint32_t code);

// One loaded module as the report lists it. The debug file's identity is the `.gnu_debuglink`
// of a stripped file (the debug file's name and the CRC-32 of its bytes); a file that keeps its
// debug information is known by its link time stamp and image size, as a symbol server knows it.
struct ModuleFacts {
  uint64_t base = 0;
  uint32_t size = 0;
  uint32_t time_stamp = 0;
  char name[64] = {};
  bool has_debug_link = false;
  char debug_file[64] = {};
  uint32_t debug_crc = 0;
};

// Everything a report says, gathered by the crash handler into storage prepared at start.
struct CrashFacts {
  // UTC.
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  const char* version = "";
  uint32_t process_id = 0;
  uint32_t thread_id = 0;
  uint32_t code = 0;
  uint64_t address = 0;
  // For an access violation: what the instruction tried (0 read, 1 write, 8 execute; -1 when
  // unknown) and where.
  int access = -1;
  uint64_t access_address = 0;
  // The dump's file name beside the report, or null when none was prepared.
  const char* dump_file = nullptr;
  // The crashing thread's frames, innermost first: the faulting address, then return addresses.
  const uint64_t* frames = nullptr;
  size_t frame_count = 0;
  const ModuleFacts* modules = nullptr;
  size_t module_count = 0;
  const LogRing* log = nullptr;
};

// The text report. Its lines, which scripts/symbolize reads:
//   "Exception: 0xc0000005 EXCEPTION_ACCESS_VIOLATION at 0x... in NAME+0xOFFSET[, writing 0x0]"
//   "  #N NAME+0xOFFSET"                          one per frame, innermost first
//   "  0xBASE 0xSIZE NAME stamp 0xSTAMP[ debuglink FILE crc 0xCRC]"   one per module
// and the log lines verbatim after "Last log lines (oldest first):".
void FormatCrashReport(const CrashFacts& facts, ReportWriter* out);

// The name both files of one report share: "crash-YYYYMMDD-HHMMSS-PPPPPPPPPP" (UTC, process
// id in ten digits), so that the order of names is the order of crashes.
void FormatReportStem(const CrashFacts& facts, ReportWriter* out);

// Removes the oldest reports (every file of a stem) of `folder` until at most `keep` remain;
// other files are left alone. Called at start with one less than the number kept, so that a
// crash of this run makes it full.
void TrimReportFolder(const std::filesystem::path& folder, size_t keep);

// How many reports the folder keeps.
constexpr size_t kReportsKept = 10;

}  // namespace crash

#endif  // CRASH_CRASH_REPORT_H_

/*
 * Turns the facts of one crash into a text report and a file stem, and thins the folder where
 * reports gather. The formatters keep no state: they read a CrashFacts the caller has filled and
 * append to its ReportWriter, looking addresses up in the module list on the way. Naming and
 * trimming depend on each other, since trimming takes the stems that sort first for the oldest.
 * The Windows handler trims at start and formats on its writer thread after a crash, stem first,
 * because the report names the dump after it.
 */
#include "crash/crash_report.h"

#include <algorithm>
#include <cstddef>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace crash {
namespace {

// Shared by naming and trimming: files written under an earlier prefix would no longer be trimmed
// if this changed.
constexpr char kStemStart[] = "crash-";

struct CodeName {
  uint32_t code;
  const char* name;
};

constexpr CodeName kCodeNames[] = {
    {0x80000001, "EXCEPTION_GUARD_PAGE"},
    {0x80000002, "EXCEPTION_DATATYPE_MISALIGNMENT"},
    {0x80000003, "EXCEPTION_BREAKPOINT"},
    {0x80000004, "EXCEPTION_SINGLE_STEP"},
    {0xC0000005, "EXCEPTION_ACCESS_VIOLATION"},
    {0xC0000006, "EXCEPTION_IN_PAGE_ERROR"},
    {0xC0000008, "EXCEPTION_INVALID_HANDLE"},
    {0xC000001D, "EXCEPTION_ILLEGAL_INSTRUCTION"},
    {0xC0000025, "EXCEPTION_NONCONTINUABLE_EXCEPTION"},
    {0xC0000026, "EXCEPTION_INVALID_DISPOSITION"},
    {0xC000008C, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
    {0xC000008D, "EXCEPTION_FLT_DENORMAL_OPERAND"},
    {0xC000008E, "EXCEPTION_FLT_DIVIDE_BY_ZERO"},
    {0xC000008F, "EXCEPTION_FLT_INEXACT_RESULT"},
    {0xC0000090, "EXCEPTION_FLT_INVALID_OPERATION"},
    {0xC0000091, "EXCEPTION_FLT_OVERFLOW"},
    {0xC0000092, "EXCEPTION_FLT_STACK_CHECK"},
    {0xC0000093, "EXCEPTION_FLT_UNDERFLOW"},
    {0xC0000094, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
    {0xC0000095, "EXCEPTION_INT_OVERFLOW"},
    {0xC0000096, "EXCEPTION_PRIV_INSTRUCTION"},
    {0xC00000FD, "EXCEPTION_STACK_OVERFLOW"},
    {0xC0000374, "STATUS_HEAP_CORRUPTION"},
    {0xC0000409, "STATUS_STACK_BUFFER_OVERRUN"},
    {0x20474343, "GCC C++ exception (uncaught)"},
    {kExitCodeAbort, "abort"},
    {kExitCodeTerminate, "std::terminate"},
    {kExitCodePureVirtualCall, "pure virtual call"},
    {kExitCodeInvalidParameter, "invalid parameter to the C runtime"},
};

// The lower bound is tested first so that the unsigned subtraction cannot wrap, and no base + size
// is formed that could overflow. With base 0x1000 and size 0x200, 0x11FF is inside and 0x1200 is
// not.
const ModuleFacts* ModuleOf(const CrashFacts& facts, uint64_t address) {
  for (size_t i = 0; i < facts.module_count; ++i) {
    const ModuleFacts& module = facts.modules[i];
    if (address >= module.base && address - module.base < module.size) return &module;
  }
  return nullptr;
}

// An offset from the module's base stays the same wherever the module was loaded, which a raw
// address does not.
void Location(const CrashFacts& facts, uint64_t address, ReportWriter* out) {
  const ModuleFacts* module = ModuleOf(facts, address);
  if (module == nullptr) {
    out->Hex(address).Text(" (no module)");
    return;
  }
  out->Text(module->name).Char('+').Hex(address - module->base);
}

// Null, also for the default -1, makes the report leave out its access clause.
const char* AccessName(int access) {
  switch (access) {
    case 0:
      return "reading";
    case 1:
      return "writing";
    case 8:
      return "executing";
    default:
      return nullptr;
  }
}

}  // namespace

const char* ExceptionName(uint32_t code) {
  for (const CodeName& entry : kCodeNames) {
    if (entry.code == code) return entry.name;
  }
  return "unknown exception";
}

// Fixed widths with leading zeros make text order equal time order: 5 March 2024, 07:08:09,
// process 1234 gives "crash-20240305-070809-0000001234". Within one second the process id decides.
void FormatReportStem(const CrashFacts& facts, ReportWriter* out) {
  out->Text(kStemStart).Decimal(facts.year, 4).Decimal(facts.month, 2).Decimal(facts.day, 2);
  out->Char('-').Decimal(facts.hour, 2).Decimal(facts.minute, 2).Decimal(facts.second, 2);
  out->Char('-').Decimal(facts.process_id, 10);
}

void FormatCrashReport(const CrashFacts& facts, ReportWriter* out) {
  out->Text("Tarvel crash report\n");
  out->Text("Time (UTC): ").Decimal(facts.year, 4).Char('-').Decimal(facts.month, 2);
  out->Char('-').Decimal(facts.day, 2).Char(' ').Decimal(facts.hour, 2).Char(':');
  out->Decimal(facts.minute, 2).Char(':').Decimal(facts.second, 2).Char('\n');
  out->Text("Version: ").Text(facts.version).Char('\n');
  out->Text("Process: ").Decimal(facts.process_id).Text(", thread ").Decimal(facts.thread_id);
  out->Char('\n');
  out->Text("Exception: ").Hex(facts.code, 8).Char(' ').Text(ExceptionName(facts.code));
  out->Text(" at ").Hex(facts.address).Text(" in ");
  Location(facts, facts.address, out);
  if (const char* access = AccessName(facts.access)) {
    out->Text(", ").Text(access).Char(' ').Hex(facts.access_address);
  }
  out->Char('\n');
  if (facts.dump_file != nullptr) out->Text("Dump: ").Text(facts.dump_file).Char('\n');

  out->Text("\nFrames of the crashing thread (innermost first):\n");
  for (size_t i = 0; i < facts.frame_count; ++i) {
    out->Text("  #").Decimal(i).Char(' ');
    Location(facts, facts.frames[i], out);
    out->Char('\n');
  }

  out->Text("\nModules (base, size, name, debug file):\n");
  for (size_t i = 0; i < facts.module_count; ++i) {
    const ModuleFacts& module = facts.modules[i];
    out->Text("  ").Hex(module.base, 16).Char(' ').Hex(module.size, 8).Char(' ');
    out->Text(module.name).Text(" stamp ").Hex(module.time_stamp, 8);
    if (module.has_debug_link) {
      out->Text(" debuglink ").Text(module.debug_file).Text(" crc ").Hex(module.debug_crc, 8);
    }
    out->Char('\n');
  }

  // The log comes last, so a full buffer cuts it before the frames and modules.
  out->Text("\nLast log lines (oldest first):\n");
  if (facts.log != nullptr) {
    facts.log->ForEachLine([out](const char* line) { out->Text(line).Char('\n'); });
  }
}

void TrimReportFolder(const std::filesystem::path& folder, size_t keep) {
  namespace fs = std::filesystem;
  // A stem is the file name up to its first dot.
  std::set<std::string> stems;
  // With an error code, a folder that cannot be opened, such as one not yet made, lists as empty
  // instead of throwing.
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    std::string name = entry.path().filename().u8string();
    if (name.rfind(kStemStart, 0) != 0) continue;
    stems.insert(name.substr(0, name.find('.')));
  }
  // Also keeps the unsigned subtraction below from wrapping.
  if (stems.size() <= keep) return;
  auto excess = static_cast<std::ptrdiff_t>(stems.size() - keep);
  // The set is sorted, so its front holds the oldest stems: 12 stems with a keep of 9 doom the
  // first 3.
  std::set<std::string> doomed(stems.begin(), std::next(stems.begin(), excess));
  // Paths are collected before anything is removed, as it is unspecified whether a directory
  // iterator notices removals made while it runs.
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    std::string name = entry.path().filename().u8string();
    if (doomed.count(name.substr(0, name.find('.'))) != 0) files.push_back(entry.path());
  }
  // A file that cannot be removed does not stop the others from going.
  for (const fs::path& file : files) fs::remove(file, error);
}

}  // namespace crash

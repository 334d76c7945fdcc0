// The crash handler on Windows.
//
// In-process, with a writer thread made at start. A crash (a structured exception no frame
// handled, SIGABRT, std::terminate, the C runtime's handlers) is caught on the crashing thread,
// which copies its context into storage prepared at start, wakes the writer and waits for it,
// bounded, before it ends the process with the crash's code through TerminateProcess (no exit
// handlers, no DLL detach: nothing more runs in the broken process). The writer has a stack of
// its own, so a stack overflow is reported too, and walks the crashing thread's stack from the
// copied context. Until the minidump, it allocates nothing and takes no lock the crashing thread
// may hold: the modules are read from the loader's data with the process-memory calls, the files
// are created with NtCreateFile from NT paths made at start (CreateFileW would allocate the NT
// path on the process heap, whose lock a heap corruption may have left held), the text is
// formatted by hand into a static buffer. The minidump comes last: loading dbghelp and writing
// the dump need the loader and the heap, and if they hang the crashing thread's patience ends
// the process all the same.
//
// Only one crash is reported: a second thread that crashes meanwhile waits until the process
// ends, and a crash inside the handler itself (on the crashing thread or on the writer) ends the
// process at once with the first crash's code.
//
// An out-of-process handler (a watcher process that the crashing process signals, which reads
// its memory and writes the dump from outside) survives a corrupted heap or a held loader lock
// and is what the large crash reporters do; it costs a second process at every start. This one
// stays in the process and bounds what it cannot make safe by the waiting thread's patience.

// clang-format off
// <windows.h> first: the system headers after it build on it.
#include "base/windows_support.h"
#include <dbghelp.h>
#include <knownfolders.h>
#include <psapi.h>
#include <shlobj.h>
#include <winternl.h>
// clang-format on

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <system_error>

#include "crash/crash_handler.h"
#include "crash/crash_report.h"
#include "crash/report_writer.h"

namespace crash {
namespace {

// The code of a C++ exception of GCC's runtime (the low bits carry the phase).
constexpr DWORD kGccExceptionMask = 0x20FFFFFF;
constexpr DWORD kGccExceptionCode = 0x20474343;
constexpr size_t kMaxFrames = 64;
constexpr size_t kMaxModules = 512;
constexpr size_t kPathLength = 2048;  // UTF-16 units of an NT path, stem and extension included.
constexpr size_t kStemLength = 64;
// How long the crashing thread waits for the writer before it ends the process regardless.
constexpr DWORD kWriterPatienceMs = 30000;
constexpr SIZE_T kWriterStackSize = SIZE_T{256} * 1024;
constexpr ULONG kStackGuarantee = 64 * 1024;

using MiniDumpWriteDumpFunction = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE,
                                                PMINIDUMP_EXCEPTION_INFORMATION,
                                                PMINIDUMP_USER_STREAM_INFORMATION,
                                                PMINIDUMP_CALLBACK_INFORMATION);

// Everything the handler uses, in static storage: made ready by InstallCrashHandler, written by
// the one crashing thread that wins `owner_thread` before it wakes the writer, then read by the
// writer alone. Zero-initialised: nothing runs before main to make it, and it is never
// destroyed (the handler may run during the process's exit).
struct HandlerState {
  // Prepared at start.
  wchar_t nt_folder[kPathLength];  // "\??\C:\...\tarvel-crash-reports\"
  size_t nt_folder_length;
  wchar_t dbghelp_path[MAX_PATH];
  const char* version;
  const LogRing* log;
  HANDLE crash_event;
  HANDLE done_event;
  DWORD writer_thread_id;

  // The crash.
  volatile LONG owner_thread;  // The id of the thread whose crash is reported; 0 before.
  DWORD code;
  DWORD thread_id;
  ULONG_PTR stack_low;
  ULONG_PTR stack_high;
  CONTEXT context;
  EXCEPTION_RECORD record;
  EXCEPTION_POINTERS pointers;

  // The writer's work space.
  HMODULE module_handles[kMaxModules];
  ModuleFacts modules[kMaxModules];
  uint64_t frames[kMaxFrames];
  char stem[kStemLength];
  char dump_name[kStemLength + 8];
  char report[96 * 1024];
  wchar_t path[kPathLength];
};
HandlerState g_state;

[[noreturn]] void EndProcess(DWORD code) {
  ::TerminateProcess(::GetCurrentProcess(), code);
  for (;;) ::Sleep(INFINITE);
}

// The handler's one way in, on the crashing thread.
[[noreturn]] void HandleCrash(DWORD code, const CONTEXT& context, const EXCEPTION_RECORD* record) {
  DWORD self = ::GetCurrentThreadId();
  // A crash inside the handler ends the process with the first crash's code, or this one's if
  // the first had none stored yet.
  DWORD first_code = g_state.code != 0 ? g_state.code : code;
  if (self == g_state.writer_thread_id) EndProcess(first_code);
  LONG owner = ::InterlockedCompareExchange(&g_state.owner_thread, static_cast<LONG>(self), 0);
  if (owner == static_cast<LONG>(self)) EndProcess(first_code);
  if (owner != 0) {
    // Another thread's crash is being reported; its thread ends the process.
    for (;;) ::Sleep(INFINITE);
  }
  g_state.code = code;
  g_state.thread_id = self;
  ::GetCurrentThreadStackLimits(&g_state.stack_low, &g_state.stack_high);
  g_state.context = context;
  if (record != nullptr) {
    g_state.record = *record;
  } else {
    g_state.record.ExceptionCode = code;
    g_state.record.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
    g_state.record.ExceptionAddress = reinterpret_cast<void*>(context.Rip);
  }
  g_state.record.ExceptionRecord = nullptr;
  g_state.pointers.ExceptionRecord = &g_state.record;
  g_state.pointers.ContextRecord = &g_state.context;
  ::SetEvent(g_state.crash_event);
  ::WaitForSingleObject(g_state.done_event, kWriterPatienceMs);
  EndProcess(code);
}

// The crash of a handler that has no context of the system's: the context is this function's
// own, so the report's innermost frames are the handler's and the runtime's, then the caller's.
[[noreturn]] void HandleCrashHere(DWORD code) {
  CONTEXT context;
  ::RtlCaptureContext(&context);
  HandleCrash(code, context, nullptr);
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* pointers) {
  const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
  if ((record->ExceptionCode & kGccExceptionMask) == kGccExceptionCode &&
      (record->ExceptionFlags & EXCEPTION_NONCONTINUABLE) == 0) {
    // A C++ exception that no frame catches: going on lets the C++ runtime that threw it call
    // std::terminate, as MinGW's own start-up filter, which this one replaces, does.
    return EXCEPTION_CONTINUE_EXECUTION;
  }
  HandleCrash(record->ExceptionCode, *pointers->ContextRecord, record);
}

void OnAbortSignal(int /*signal*/) { HandleCrashHere(kExitCodeAbort); }
void OnTerminate() { HandleCrashHere(kExitCodeTerminate); }
void __cdecl OnPureVirtualCall() { HandleCrashHere(kExitCodePureVirtualCall); }
void __cdecl OnInvalidParameter(const wchar_t*, const wchar_t*, const wchar_t*, unsigned int,
                                uintptr_t) {
  HandleCrashHere(kExitCodeInvalidParameter);
}

// The `.gnu_debuglink` of a stripped image: the debug file's name, zero bytes up to a multiple of
// four, and the CRC-32 of the debug file. Its section's name is a long one ("/4": an offset into
// the file's string table, which is not mapped), so the section is known by that shape: printable
// name, exactly the size the name makes.
bool ReadDebugLink(const char* data, size_t size, ModuleFacts* module) {
  size_t length = 0;
  while (length < size && data[length] != '\0') {
    if (data[length] < 0x20 || data[length] > 0x7E) return false;
    ++length;
  }
  size_t crc_offset = (length + 4) & ~static_cast<size_t>(3);
  if (length == 0 || length >= sizeof(module->debug_file) || crc_offset + 4 != size) return false;
  std::memcpy(module->debug_file, data, length);
  module->debug_file[length] = '\0';
  std::memcpy(&module->debug_crc, data + crc_offset, 4);
  module->has_debug_link = true;
  return true;
}

// The identity of a loaded image, read from its mapped headers and sections.
void ReadImageIdentity(const char* base, ModuleFacts* module) {
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  if (nt->Signature != IMAGE_NT_SIGNATURE) return;
  module->time_stamp = nt->FileHeader.TimeDateStamp;
  const IMAGE_SECTION_HEADER* sections = IMAGE_FIRST_SECTION(nt);
  for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i) {
    const IMAGE_SECTION_HEADER& section = sections[i];
    if (section.Name[0] != '/' || section.VirtualAddress == 0) continue;
    if (section.VirtualAddress + section.Misc.VirtualSize > module->size) continue;
    if (ReadDebugLink(base + section.VirtualAddress, section.Misc.VirtualSize, module)) return;
  }
}

size_t GatherModules() {
  HANDLE process = ::GetCurrentProcess();
  DWORD needed = 0;
  if (!::K32EnumProcessModules(process, g_state.module_handles, sizeof(g_state.module_handles),
                               &needed)) {
    return 0;
  }
  size_t count = std::min<size_t>(needed / sizeof(HMODULE), kMaxModules);
  size_t gathered = 0;
  for (size_t i = 0; i < count; ++i) {
    ModuleFacts& module = g_state.modules[gathered];
    MODULEINFO info = {};
    if (!::K32GetModuleInformation(process, g_state.module_handles[i], &info, sizeof(info))) {
      continue;
    }
    module = ModuleFacts();
    module.base = reinterpret_cast<uintptr_t>(info.lpBaseOfDll);
    module.size = info.SizeOfImage;
    wchar_t name[sizeof(module.name)];
    DWORD length =
        ::K32GetModuleBaseNameW(process, g_state.module_handles[i], name, std::size(name));
    ::WideCharToMultiByte(CP_UTF8, 0, name, static_cast<int>(length), module.name,
                          sizeof(module.name) - 1, nullptr, nullptr);
    ReadImageIdentity(static_cast<const char*>(info.lpBaseOfDll), &module);
    ++gathered;
  }
  return gathered;
}

bool OnCrashingStack(DWORD64 address) {
  return address >= g_state.stack_low && address + 8 <= g_state.stack_high;
}

// The crashing thread's frames, with the system's unwinder over the images' unwind tables
// (which MinGW writes too); a function without a table entry is a leaf whose return address is
// on top of the stack.
size_t WalkStack() {
  CONTEXT context = g_state.context;
  size_t count = 0;
  while (count < kMaxFrames) {
    g_state.frames[count++] = context.Rip;
    DWORD64 stack = context.Rsp;
    DWORD64 image_base = 0;
    PRUNTIME_FUNCTION function = ::RtlLookupFunctionEntry(context.Rip, &image_base, nullptr);
    if (function == nullptr) {
      if (!OnCrashingStack(context.Rsp)) break;
      context.Rip = *reinterpret_cast<const DWORD64*>(context.Rsp);
      context.Rsp += 8;
    } else {
      void* handler_data = nullptr;
      DWORD64 establisher_frame = 0;
      ::RtlVirtualUnwind(UNW_FLAG_NHANDLER, image_base, context.Rip, function, &context,
                         &handler_data, &establisher_frame, nullptr);
    }
    if (context.Rip == 0 || context.Rsp <= stack || !OnCrashingStack(context.Rsp)) break;
  }
  return count;
}

// Opens the NT path of `length` units in g_state.path, creating it as `options` say; null when
// it cannot.
HANDLE OpenPath(size_t length, ACCESS_MASK access, ULONG disposition, ULONG options) {
  UNICODE_STRING name;
  name.Buffer = g_state.path;
  name.Length = static_cast<USHORT>(length * sizeof(wchar_t));
  name.MaximumLength = name.Length;
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE, nullptr, nullptr);
  IO_STATUS_BLOCK io = {};
  HANDLE handle = nullptr;
  NTSTATUS status = ::NtCreateFile(&handle, access | SYNCHRONIZE, &attributes, &io, nullptr,
                                   FILE_ATTRIBUTE_NORMAL, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   disposition, options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
  return NT_SUCCESS(status) ? handle : nullptr;
}

// Makes the reports folder (its last component) unless it is there: only a crash leaves it.
void CreateReportFolder() {
  size_t length = g_state.nt_folder_length - 1;  // Without the closing separator.
  std::memcpy(g_state.path, g_state.nt_folder, length * sizeof(wchar_t));
  if (HANDLE folder = OpenPath(length, FILE_LIST_DIRECTORY, FILE_OPEN_IF, FILE_DIRECTORY_FILE)) {
    ::CloseHandle(folder);
  }
}

// Creates `stem` + `extension` in the reports folder; null when it cannot.
HANDLE CreateReportFile(const char* stem, const wchar_t* extension) {
  size_t length = g_state.nt_folder_length;
  std::memcpy(g_state.path, g_state.nt_folder, length * sizeof(wchar_t));
  for (const char* c = stem; *c != '\0' && length < kPathLength - 8; ++c) {
    g_state.path[length++] = *c;
  }
  for (const wchar_t* c = extension; *c != L'\0' && length < kPathLength - 1; ++c) {
    g_state.path[length++] = *c;
  }
  return OpenPath(length, GENERIC_READ | GENERIC_WRITE, FILE_CREATE, FILE_NON_DIRECTORY_FILE);
}

void WriteDump(HANDLE file) {
  HMODULE dbghelp = ::LoadLibraryExW(g_state.dbghelp_path, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (dbghelp == nullptr) return;
  auto write_dump = reinterpret_cast<MiniDumpWriteDumpFunction>(
      reinterpret_cast<void (*)()>(::GetProcAddress(dbghelp, "MiniDumpWriteDump")));
  if (write_dump == nullptr) return;
  // Symbols are no part of a minidump; a dbghelp that loads them when it looks at the process
  // (Wine's: seconds for a program with its debug information) loads them on demand instead.
  using SymSetOptionsFunction = DWORD(WINAPI*)(DWORD);
  auto set_options = reinterpret_cast<SymSetOptionsFunction>(
      reinterpret_cast<void (*)()>(::GetProcAddress(dbghelp, "SymSetOptions")));
  if (set_options != nullptr) set_options(SYMOPT_DEFERRED_LOADS);
  MINIDUMP_EXCEPTION_INFORMATION exception = {};
  exception.ThreadId = g_state.thread_id;
  exception.ExceptionPointers = &g_state.pointers;
  exception.ClientPointers = FALSE;
  write_dump(::GetCurrentProcess(), ::GetCurrentProcessId(), file, MiniDumpNormal, &exception,
             nullptr, nullptr);
}

void WriteReport() {
  SYSTEMTIME now;
  ::GetSystemTime(&now);
  CrashFacts facts;
  facts.year = now.wYear;
  facts.month = now.wMonth;
  facts.day = now.wDay;
  facts.hour = now.wHour;
  facts.minute = now.wMinute;
  facts.second = now.wSecond;
  facts.version = g_state.version;
  facts.process_id = ::GetCurrentProcessId();
  facts.thread_id = g_state.thread_id;
  facts.code = g_state.code;
  facts.address = reinterpret_cast<uintptr_t>(g_state.record.ExceptionAddress);
  if ((facts.code == EXCEPTION_ACCESS_VIOLATION || facts.code == EXCEPTION_IN_PAGE_ERROR) &&
      g_state.record.NumberParameters >= 2) {
    facts.access = static_cast<int>(g_state.record.ExceptionInformation[0]);
    facts.access_address = g_state.record.ExceptionInformation[1];
  }
  facts.modules = g_state.modules;
  facts.module_count = GatherModules();
  facts.frames = g_state.frames;
  facts.frame_count = WalkStack();
  facts.log = g_state.log;

  ReportWriter stem(g_state.stem, sizeof(g_state.stem));
  FormatReportStem(facts, &stem);
  ReportWriter dump_name(g_state.dump_name, sizeof(g_state.dump_name));
  dump_name.Text(g_state.stem).Text(".dmp");
  facts.dump_file = g_state.dump_name;
  ReportWriter report(g_state.report, sizeof(g_state.report));
  FormatCrashReport(facts, &report);

  CreateReportFolder();
  if (HANDLE text = CreateReportFile(g_state.stem, L".txt")) {
    DWORD written = 0;
    ::WriteFile(text, report.text(), static_cast<DWORD>(report.size()), &written, nullptr);
    ::CloseHandle(text);
  }
  if (HANDLE dump = CreateReportFile(g_state.stem, L".dmp")) {
    WriteDump(dump);
    ::CloseHandle(dump);
  }
}

DWORD WINAPI WriterMain(void* /*unused*/) {
  ::WaitForSingleObject(g_state.crash_event, INFINITE);
  WriteReport();
  ::SetEvent(g_state.done_event);
  return 0;
}

}  // namespace

std::filesystem::path DefaultReportFolder() {
  PWSTR raw_path = nullptr;
  HRESULT result = ::SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &raw_path);
  std::filesystem::path folder;
  if (SUCCEEDED(result) && raw_path != nullptr) {
    folder = std::filesystem::path(raw_path) / kReportFolderName;
  }
  ::CoTaskMemFree(raw_path);
  return folder;
}

bool InstallCrashHandler(const std::filesystem::path& folder, const char* version,
                         const LogRing* log) {
  std::error_code error;
  TrimReportFolder(folder, kReportsKept - 1);
  std::wstring nt_folder =
      L"\\??\\" + std::filesystem::absolute(folder, error).make_preferred().wstring();
  if (nt_folder.back() != L'\\') nt_folder += L'\\';
  if (nt_folder.size() + kStemLength + 8 > kPathLength) return false;
  std::copy(nt_folder.begin(), nt_folder.end(), g_state.nt_folder);
  g_state.nt_folder_length = nt_folder.size();

  UINT system_length = ::GetSystemDirectoryW(g_state.dbghelp_path, MAX_PATH);
  constexpr wchar_t kDbghelp[] = L"\\dbghelp.dll";
  if (system_length == 0 || system_length + std::size(kDbghelp) > MAX_PATH) return false;
  std::copy(std::begin(kDbghelp), std::end(kDbghelp), g_state.dbghelp_path + system_length);

  g_state.version = version;
  g_state.log = log;
  // Made once and kept for the rest of the process, as the handler may run at any moment.
  g_state.crash_event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  g_state.done_event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (g_state.crash_event == nullptr || g_state.done_event == nullptr) return false;
  HANDLE writer = ::CreateThread(nullptr, kWriterStackSize, &WriterMain, nullptr,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, &g_state.writer_thread_id);
  if (writer == nullptr) return false;
  ::CloseHandle(writer);

  // Room on the main thread's stack for the filter after a stack overflow, where the system
  // otherwise leaves it a page or so; the writer has a stack of its own.
  ULONG stack_guarantee = kStackGuarantee;
  ::SetThreadStackGuarantee(&stack_guarantee);
  ::SetUnhandledExceptionFilter(&OnUnhandledException);
  std::signal(SIGABRT, &OnAbortSignal);
  std::set_terminate(&OnTerminate);
  _set_purecall_handler(&OnPureVirtualCall);
  _set_invalid_parameter_handler(&OnInvalidParameter);
  // The C runtime's abort shows a message box in a window program before it raises SIGABRT;
  // to standard error instead, where a program without a console shows nothing.
  _set_error_mode(_OUT_TO_STDERR);
  return true;
}

}  // namespace crash

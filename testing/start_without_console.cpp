// tarvel_start_without_console: starts a program as a shortcut or Explorer does, from a process
// that has no console, for the tests of what a program does without one (Windows only):
//
//   tarvel_start_without_console [--no-standard-handles] PROGRAM [ARGUMENTS...]
//
// A windowed program of its own: started detached (DETACHED_PROCESS) it has no console, so the
// program it starts has none to inherit nor a parent's to attach to. The program gets this one's
// standard handles, or with --no-standard-handles none at all, as from Explorer. Prints the
// program's process id and a line end on standard output as soon as it runs, then waits for its end
// and exits with its exit code; 2 for bad usage or when the program cannot be started.

// clang-format off
// <windows.h> first: the system headers after it build on it.
#include "base/windows_support.h"
#include <shellapi.h>
// clang-format on

#include <string>
#include <vector>

#include "testing/child_process.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  int first = 1;
  const bool standard_handles =
      !(count > 1 && std::wstring(arguments[1]) == L"--no-standard-handles");
  if (!standard_handles) ++first;
  if (arguments == nullptr || count <= first) return 2;
  std::wstring command_line = testing_support::QuoteArgument(arguments[first]);
  for (int i = first + 1; i < count; ++i) {
    command_line += L" " + testing_support::QuoteArgument(arguments[i]);
  }
  LocalFree(arguments);

  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  if (standard_handles) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  }
  PROCESS_INFORMATION info = {};
  std::vector<wchar_t> mutable_command(command_line.begin(), command_line.end());
  mutable_command.push_back(L'\0');
  if (!CreateProcessW(nullptr, mutable_command.data(), nullptr, nullptr,
                      standard_handles ? TRUE : FALSE, 0, nullptr, nullptr, &startup, &info)) {
    return 2;
  }
  base::ScopedHandle process(info.hProcess);
  base::ScopedHandle thread(info.hThread);
  std::string id = std::to_string(info.dwProcessId) + "\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), id.data(), static_cast<DWORD>(id.size()), &written,
            nullptr);
  WaitForSingleObject(process.get(), INFINITE);
  DWORD code = 2;
  GetExitCodeProcess(process.get(), &code);
  return static_cast<int>(code);
}

// The executable's entry: the crash handler, console, COM, the engine project from the data folder
// and the command line, the one top-level window, and the message loop until it closes. A start
// that fails is told on the console, or, without one, in a message box.

// clang-format off
// <windows.h> first: the system headers after it build on it.
#include "base/windows_support.h"
#include <objbase.h>
// clang-format on

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "crash/crash_handler.h"
#include "crash/log_ring.h"
#include "platform/flutter/client_wrapper/flutter_project.h"
#include "runner/command_line.h"
#include "runner/console.h"
#include "runner/error_output_recorder.h"
#include "runner/flutter_window.h"
#include "runner/start_failure_message.h"

namespace {

// The log's last lines for a crash report; constant-initialised, never destroyed before the end.
crash::LogRing g_log_ring;

// Tells a person who started the program from a shortcut or Explorer why it did not start, and
// waits until they close the box.
void ShowStartFailure(const std::string& printed) {
  std::wstring text = base::Utf16FromUtf8(StartFailureMessage(printed));
  ::MessageBoxW(nullptr, text.c_str(), L"Tarvel", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  // First of all, so that a crash anywhere after it, in the engine, a plugin or COM, leaves a
  // report (crash/crash_handler.h).
  crash::InstallLogRing(&g_log_ring);
  crash::InstallCrashHandler(crash::DefaultReportFolder(), TARVEL_VERSION_TEXT, &g_log_ring);

  // Libraries loaded from here on come from the program's folder or the system's, never from
  // the current folder or the PATH, where anyone may have put a file of the same name.
  ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);

  // A console of the parent when there is one; a new one only for a debugger.
  const bool has_console = AttachToConsole();

  // COM for the main thread, for the plugins that use it. A failure is not fatal to the host.
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  flutter::EngineProject project(L"data");
  std::vector<std::string> command_line_arguments = ReadCommandLineArguments();
  project.set_dart_entrypoint_arguments(std::move(command_line_arguments));

  FlutterWindow window(project);
  Win32Window::Point origin{10, 10};
  Win32Window::Size size{1280, 720};
  // Without a console nobody reads why the start failed: what the program writes to standard
  // error meanwhile goes into a message box too. With one, it prints as always and no box ever
  // waits for a person (scripts, CI).
  std::optional<ErrorOutputRecorder> error_output;
  if (!has_console) error_output.emplace();
  const bool created = window.CreateNativeWindow(L"Tarvel", origin, size);
  if (error_output) {
    std::string printed = error_output->Finish();
    error_output.reset();
    if (!created) ShowStartFailure(printed);
  }
  if (!created) return EXIT_FAILURE;
  window.SetQuitWhenClosed(true);

  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }

  ::CoUninitialize();
  return EXIT_SUCCESS;
}

#include "runner/console.h"

// clang-format off
// <windows.h> first: the system headers after it build on it.
#include "base/windows_support.h"
#include <io.h>
// clang-format on

#include <cstdio>
#include <ios>

#include "platform/flutter/embedder/flutter_windows.h"

void OpenDebugConsole() {
  if (!::AllocConsole()) return;
  FILE* unused = nullptr;
  if (freopen_s(&unused, "CONOUT$", "w", stdout) != 0) _dup2(_fileno(stdout), 1);
  // Standard output's descriptor, as for stdout: that is the one known to be open.
  if (freopen_s(&unused, "CONOUT$", "w", stderr) != 0) _dup2(_fileno(stdout), 2);
  std::ios::sync_with_stdio(true);
  FlutterDesktopResyncOutputStreams();
}

bool AttachToConsole() {
  if (::AttachConsole(ATTACH_PARENT_PROCESS)) return true;
  // The system's answer when the process is attached to a console already.
  if (::GetLastError() == ERROR_ACCESS_DENIED) return true;
  if (!::IsDebuggerPresent()) return false;
  OpenDebugConsole();
  return ::GetConsoleWindow() != nullptr;
}

// A library that a test puts beside Tarvel.exe under a system library's name (dwmapi.dll), as
// someone planting a file would. When loaded it leaves a file named "planted-library-loaded"
// in its own folder, which tells the test that the program loaded it instead of the system's.
// Built for the tests only; never part of the bundle.

#include "base/windows_support.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(instance, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return TRUE;
  std::wstring marker(path, length);
  marker.resize(marker.find_last_of(L'\\') + 1);
  marker += L"planted-library-loaded";
  base::ScopedHandle file(CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  return TRUE;
}

#include "runner/command_line.h"

// clang-format off
// <windows.h> first: the system headers after it build on it.
#include "base/windows_support.h"
#include <shellapi.h>
// clang-format on

#include <cwchar>

namespace {

constexpr size_t kMaxArgumentUnits = 32767;

}  // namespace

std::vector<std::string> ReadCommandLineArguments() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr) return std::vector<std::string>();

  std::vector<std::string> arguments;
  // The program's own name (index 0) is not an argument of the application.
  for (int i = 1; i < argc; ++i) arguments.push_back(ArgumentToUtf8(argv[i]));
  LocalFree(argv);
  return arguments;
}

std::string ArgumentToUtf8(const wchar_t* argument) {
  if (argument == nullptr) return std::string();
  // Invalid UTF-16 fails the conversion (an empty argument) instead of turning into
  // replacement characters.
  std::string utf8;
  base::Utf16ToUtf8(std::wstring_view(argument, wcsnlen(argument, kMaxArgumentUnits)),
                    base::InvalidText::kRefuse, &utf8);
  return utf8;
}

#include "runner/command_line.h"

// clang-format off
// <windows.h> first: the system headers after it build on it.
#include "firebase/support/windows_support.h"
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
  int input_length = static_cast<int>(wcsnlen(argument, kMaxArgumentUnits));
  // Invalid UTF-16 fails the conversion instead of turning into replacement characters.
  int target_length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, argument, input_length,
                                          nullptr, 0, nullptr, nullptr);
  std::string utf8;
  if (target_length == 0) return utf8;
  utf8.resize(target_length);
  int converted_length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, argument, input_length,
                                             utf8.data(), target_length, nullptr, nullptr);
  if (converted_length == 0) return std::string();
  return utf8;
}

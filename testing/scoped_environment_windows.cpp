#include <vector>

#include "firebase/support/windows_support.h"
#include "testing/scoped_environment.h"

namespace testing_support {
namespace {

std::wstring Wide(const std::string& text) {
  if (text.empty()) return std::wstring();
  int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(size, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::string Narrow(const std::wstring& text) {
  if (text.empty()) return std::string();
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                 nullptr, nullptr);
  std::string narrow(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size,
                      nullptr, nullptr);
  return narrow;
}

}  // namespace

// The system's environment (not only the C runtime's copy): the embedding and child
// processes read that one.
std::optional<std::string> ScopedEnvironment::Get(const std::string& name) {
  std::wstring wide_name = Wide(name);
  DWORD size = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::vector<wchar_t> buffer(size);
  DWORD length = GetEnvironmentVariableW(wide_name.c_str(), buffer.data(), size);
  return Narrow(std::wstring(buffer.data(), length));
}

void ScopedEnvironment::Set(const std::string& name, const std::optional<std::string>& value) {
  std::wstring wide_name = Wide(name);
  SetEnvironmentVariableW(wide_name.c_str(), value ? Wide(*value).c_str() : nullptr);
}

}  // namespace testing_support

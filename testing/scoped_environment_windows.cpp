#include <vector>

#include "base/windows_support.h"
#include "testing/scoped_environment.h"

namespace testing_support {

// The system's environment (not only the C runtime's copy): the embedding and child
// processes read that one.
std::optional<std::string> ScopedEnvironment::Get(const std::string& name) {
  std::wstring wide_name = base::Utf16FromUtf8(name);
  DWORD size = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::vector<wchar_t> buffer(size);
  DWORD length = GetEnvironmentVariableW(wide_name.c_str(), buffer.data(), size);
  return base::Utf8FromUtf16(std::wstring_view(buffer.data(), length));
}

void ScopedEnvironment::Set(const std::string& name, const std::optional<std::string>& value) {
  std::wstring wide_name = base::Utf16FromUtf8(name);
  SetEnvironmentVariableW(wide_name.c_str(), value ? base::Utf16FromUtf8(*value).c_str() : nullptr);
}

}  // namespace testing_support

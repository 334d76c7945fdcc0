// <windows.h> first, with the project's settings; the shell headers build on it.
#include "base/windows_support.h"
// clang-format off
#include <knownfolders.h>
#include <shlobj.h>
// clang-format on

#include <memory>
#include <stdexcept>

#include "testing/app_data_folder.h"

namespace testing_support {
namespace {

struct CoTaskMemDeleter {
  void operator()(wchar_t* memory) const { CoTaskMemFree(memory); }
};

}  // namespace

void ScopedAppDataFolder::Redirect(const std::filesystem::path& /*temporary_parent*/) {
  PWSTR raw_path = nullptr;
  HRESULT result = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &raw_path);
  std::unique_ptr<wchar_t, CoTaskMemDeleter> path(raw_path);
  if (FAILED(result) || path == nullptr) {
    throw std::runtime_error("no local application-data folder in the Wine prefix");
  }
  path_ = std::filesystem::path(path.get());
}

void ScopedAppDataFolder::Restore() {}

}  // namespace testing_support

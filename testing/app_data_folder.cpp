#include "testing/app_data_folder.h"

#include <system_error>
#include <vector>

namespace testing_support {
namespace fs = std::filesystem;

ScopedAppDataFolder::ScopedAppDataFolder(const fs::path& temporary_parent) {
  Redirect(temporary_parent);
  std::error_code error;
  for (fs::recursive_directory_iterator it(path_, error), end; !error && it != end;
       it.increment(error)) {
    existing_.insert(it->path());
  }
}

ScopedAppDataFolder::~ScopedAppDataFolder() {
  // Everything new below the folder goes; a new folder goes with all it holds.
  std::vector<fs::path> added;
  std::error_code error;
  for (fs::recursive_directory_iterator it(path_, error), end; !error && it != end;
       it.increment(error)) {
    if (existing_.count(it->path()) == 0) {
      added.push_back(it->path());
      if (it->is_directory(error)) it.disable_recursion_pending();
    }
  }
  for (const fs::path& path : added) {
    // Permissions a test took away must not keep its files from going.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(path, error);
  }
  Restore();
}

std::string ScopedAppDataFolder::Utf8Path() const {
  auto text = path_.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace testing_support

#include <cstdlib>

#include "testing/app_data_folder.h"

// Tests change the environment only on their own thread, while no other thread of theirs runs.
// NOLINTBEGIN(concurrency-mt-unsafe)

namespace testing_support {

void ScopedAppDataFolder::Redirect(const std::filesystem::path& temporary_parent) {
  temp_dir_ = std::make_unique<TempDir>(temporary_parent);
  path_ = temp_dir_->path();
  if (const char* value = std::getenv("XDG_DATA_HOME")) previous_value_ = value;
  setenv("XDG_DATA_HOME", path_.c_str(), 1);
}

void ScopedAppDataFolder::Restore() {
  if (previous_value_) {
    setenv("XDG_DATA_HOME", previous_value_->c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
  temp_dir_.reset();
}

}  // namespace testing_support

// NOLINTEND(concurrency-mt-unsafe)

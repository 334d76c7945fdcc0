#ifndef TESTING_APP_DATA_FOLDER_H_
#define TESTING_APP_DATA_FOLDER_H_

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "testing/temp_dir.h"

namespace testing_support {

// Gives a test the local application-data folder to itself, so that nothing it writes there
// reaches the real user's files. On POSIX the folder is a fresh temporary folder that
// XDG_DATA_HOME names while this object lives (the variable is restored afterwards). On
// Windows it is the folder of the build's own Wine prefix, which is private already; every
// file and folder that appears below it while this object lives is removed again at the end,
// and what was there before stays. One per test, on the test's thread.
class ScopedAppDataFolder {
 public:
  // `temporary_parent` (POSIX only) is where the temporary folder goes instead of the system's
  // temporary folder.
  explicit ScopedAppDataFolder(const std::filesystem::path& temporary_parent = {});
  ~ScopedAppDataFolder();

  ScopedAppDataFolder(const ScopedAppDataFolder&) = delete;
  ScopedAppDataFolder& operator=(const ScopedAppDataFolder&) = delete;

  // The folder exactly as the system names it (on Windows with its backslashes).
  const std::filesystem::path& path() const { return path_; }
  std::string Utf8Path() const;

 private:
  // Picks the folder (and on POSIX points the environment at it); undone by `Restore`.
  void Redirect(const std::filesystem::path& temporary_parent);
  void Restore();

  std::unique_ptr<TempDir> temp_dir_;
  std::optional<std::string> previous_value_;
  std::filesystem::path path_;
  std::set<std::filesystem::path> existing_;
};

}  // namespace testing_support

#endif  // TESTING_APP_DATA_FOLDER_H_

#ifndef TESTING_TEMP_DIR_H_
#define TESTING_TEMP_DIR_H_

#include <filesystem>
#include <string>

namespace testing_support {

// A fresh, empty folder under the system's temporary folder (or under `parent`), removed with
// everything in it when the object goes. Tests put their files here and never in the user's
// folders.
class TempDir {
 public:
  TempDir() : TempDir(std::filesystem::path()) {}
  explicit TempDir(const std::filesystem::path& parent);
  ~TempDir();

  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The folder's path as UTF-8 text.
  std::string Utf8Path() const;
  // `relative` below the folder, as UTF-8 text.
  std::string Utf8PathOf(const std::string& relative) const;
  // Writes `contents` to the file `relative` below the folder and returns its UTF-8 path.
  std::string WriteFile(const std::string& relative, const std::string& contents) const;

 private:
  std::filesystem::path path_;
};

// A folder in memory where the system has one (/dev/shm), else empty (the system's temporary
// folder then serves): for tests that save many times, where reaching a real disk each time
// would take most of the test's time.
std::filesystem::path MemoryFolder();

// Switches the process's current working directory to `path` and back on destruction.
class ScopedCurrentDir {
 public:
  explicit ScopedCurrentDir(const std::filesystem::path& path);
  ~ScopedCurrentDir();

  ScopedCurrentDir(const ScopedCurrentDir&) = delete;
  ScopedCurrentDir& operator=(const ScopedCurrentDir&) = delete;

 private:
  std::filesystem::path previous_;
};

}  // namespace testing_support

#endif  // TESTING_TEMP_DIR_H_

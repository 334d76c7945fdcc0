/*
 * Makes uniquely named folders for tests and removes them again, and switches the working
 * directory for a scope. Paths go in and out as UTF-8 strings, converted in one helper and by
 * u8path. Failures throw while something is being set up, but the destructors swallow them.
 */
#include "testing/temp_dir.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace testing_support {
namespace fs = std::filesystem;

namespace {

// Copying character by character works whether u8string returns std::string (C++17) or
// std::u8string (C++20).
std::string ToUtf8(const fs::path& path) {
  auto text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

TempDir::TempDir(const fs::path& parent) {
  const fs::path base = parent.empty() ? fs::temp_directory_path() : parent;
  // Shared by all objects in the process, so folders made within the same clock tick still get
  // different names.
  static std::atomic<unsigned> counter{0};
  auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = base / ("tarvel-test-" + std::to_string(stamp) + "-" +
                                 std::to_string(counter.fetch_add(1)));
    std::error_code error;
    // False also when the folder already exists, so a folder of someone else is never adopted; the
    // next number is tried instead.
    if (fs::create_directory(candidate, error)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  std::error_code error;
  fs::remove_all(path_, error);
}

std::string TempDir::Utf8Path() const { return ToUtf8(path_); }

std::string TempDir::Utf8PathOf(const std::string& relative) const {
  return ToUtf8(path_ / fs::u8path(relative));
}

std::string TempDir::WriteFile(const std::string& relative, const std::string& contents) const {
  fs::path file = path_ / fs::u8path(relative);
  // For "a/b.txt" this makes the folder a first; existing folders are no error.
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  if (!out) throw std::runtime_error("cannot write " + ToUtf8(file));
  return ToUtf8(file);
}

// The old directory is read in the initializer, before the body changes it.
ScopedCurrentDir::ScopedCurrentDir(const fs::path& path) : previous_(fs::current_path()) {
  fs::current_path(path);
}

ScopedCurrentDir::~ScopedCurrentDir() {
  std::error_code error;
  fs::current_path(previous_, error);
}

std::filesystem::path MemoryFolder() {
  // With the error code, a failed lookup counts as no folder instead of throwing.
  std::error_code error;
  return std::filesystem::is_directory("/dev/shm", error) ? std::filesystem::path("/dev/shm")
                                                          : std::filesystem::path();
}

}  // namespace testing_support

// The heartbeat file on a disk that fails: full, out of inodes, read-only, or with something
// planted where a temporary file goes. A save that cannot be made says why and leaves the
// stored history as it was.
//
// The full and read-only disks are small tmpfs mounts of the test's own, which need the
// system's superuser; without that right those cases are skipped.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "firebase/core/log.h"
#include "firebase/core/logger.h"
#include "firebase/heartbeat/heartbeat_storage.h"
#include "firebase/heartbeat/shared_file.h"
#include "testing/app_data_folder.h"
#include "testing/log_capture.h"
#include "testing/temp_dir.h"

namespace firebase {
namespace {

namespace fs = std::filesystem;
using testing_support::LogCapture;
using testing_support::ScopedAppDataFolder;
using testing_support::TempDir;

constexpr char kKey[] = ".app";

// A history of `days` dates for one user agent: 188 days make a file of several kilobytes.
HeartbeatLog History(int days, const std::string& agent = "fire-cpp/13.11.0") {
  HeartbeatLog log;
  for (int day = 0; day < days; ++day) {
    char date[32];
    std::snprintf(date, sizeof(date), "2024-%02d-%02d", 1 + day / 28 % 12, 1 + day % 28);
    log.heartbeats[agent].push_back(date);
    log.last_logged_date = date;
  }
  return log;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A tmpfs of its own at a fresh folder, unmounted again at the end.
class ScopedTmpfs {
 public:
  explicit ScopedTmpfs(const std::string& options) {
    mounted_ = mount("tarvel-test", folder_.path().c_str(), "tmpfs", 0, options.c_str()) == 0;
    if (!mounted_) error_ = std::strerror(errno);
  }
  ~ScopedTmpfs() {
    if (mounted_) umount2(folder_.path().c_str(), MNT_DETACH);
  }
  ScopedTmpfs(const ScopedTmpfs&) = delete;
  ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }
  const fs::path& path() const { return folder_.path(); }
  bool MakeReadOnly() const {
    return mount("tarvel-test", folder_.path().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) ==
           0;
  }

 private:
  TempDir folder_;
  bool mounted_ = false;
  std::string error_;
};

// Takes every inode (or, with `bytes`, every block) that is left on the disk at `folder`.
void FillDisk(const fs::path& folder, bool bytes) {
  if (bytes) {
    std::ofstream filler(folder / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
    return;
  }
  for (int i = 0; i < 100000; ++i) {
    std::ofstream file(folder / ("inode-" + std::to_string(i)));
    if (!file.is_open()) return;
  }
}

class HeartbeatStorageDiskTest : public ::testing::Test {
 protected:
  std::vector<std::string> Errors() const { return log_.Texts(kLogLevelError); }
  static fs::path FolderIn(const ScopedAppDataFolder& app_data) {
    return app_data.path() / "firebase-heartbeat";
  }
  static std::vector<std::string> TemporaryFilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    const std::string prefix = HeartbeatStorage::FileNameForKey(kKey) + ".tmp";
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
    }
    return names;
  }

  LogCapture log_;
  Logger logger_{&SystemLogger::GetInstance()};
};

TEST_F(HeartbeatStorageDiskTest, SaveOnAFailingDiskSaysWhyAndKeepsTheHistory) {
  struct Case {
    const char* name;
    std::string mount_options;
    enum { kNoInodes, kNoSpace, kReadOnly } fault;
    const char* error_start;
    const char* reason;
  };
  const Case cases[] = {
      {"no free inodes", "size=4m,nr_inodes=64", Case::kNoInodes,
       "Unable to create a temporary file beside '", "No space left on device"},
      {"no free space", "size=64k,nr_inodes=64", Case::kNoSpace, "Failed to write '",
       "No space left on device"},
      {"read-only", "size=4m", Case::kReadOnly, "Unable to create a temporary file beside '",
       "Read-only file system"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTmpfs disk(c.mount_options);
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs of our own: " << disk.error();
    log_.Clear();
    {
      ScopedAppDataFolder app_data(disk.path());
      HeartbeatStorage storage(kKey, logger_);
      const HeartbeatLog history = History(188);
      ASSERT_TRUE(storage.Save(history));
      const fs::path file = FolderIn(app_data) / HeartbeatStorage::FileNameForKey(kKey);
      const std::string stored = ReadBytes(file);

      switch (c.fault) {
        case Case::kNoInodes:
          FillDisk(disk.path(), false);
          break;
        case Case::kNoSpace:
          FillDisk(disk.path(), true);
          break;
        case Case::kReadOnly:
          ASSERT_TRUE(disk.MakeReadOnly()) << std::strerror(errno);
          break;
      }
      // Bigger than the history, so that it can never fit where the history was.
      EXPECT_FALSE(storage.Save(History(300, "fire-cpp/13.12.0")));
      ASSERT_EQ(Errors().size(), 1u);
      EXPECT_EQ(Errors()[0].rfind(c.error_start, 0), 0u) << Errors()[0];
      EXPECT_NE(Errors()[0].find(c.reason), std::string::npos) << Errors()[0];
      EXPECT_EQ(ReadBytes(file), stored) << "the file is untouched";
      EXPECT_TRUE(TemporaryFilesIn(FolderIn(app_data)).empty());

      HeartbeatLog loaded;
      ASSERT_TRUE(storage.Load(&loaded));
      EXPECT_EQ(loaded, history);
      if (c.fault == Case::kReadOnly) continue;
      // Room again: the next save goes through.
      fs::remove(disk.path() / "filler");
      for (int i = 0; i < 4; ++i) fs::remove(disk.path() / ("inode-" + std::to_string(i)));
      EXPECT_TRUE(storage.Save(History(3)));
      ASSERT_TRUE(storage.Load(&loaded));
      EXPECT_EQ(loaded, History(3));
    }
  }
}

// Whatever is planted at a name a save might use is neither followed nor in the way: links
// are removed as leftovers (never written through), a folder stays where it is.
TEST_F(HeartbeatStorageDiskTest, ThingsPlantedAtTemporaryNamesAreNeitherFollowedNorInTheWay) {
  ScopedAppDataFolder app_data;
  TempDir elsewhere;
  HeartbeatStorage storage(kKey, logger_);
  const fs::path folder = FolderIn(app_data);
  const std::string name = HeartbeatStorage::FileNameForKey(kKey);
  const fs::path victim = elsewhere.path() / "victim";
  std::ofstream(victim) << "not yours";
  fs::create_symlink(victim, folder / (name + ".tmp"));
  fs::create_symlink(victim, folder / (name + ".tmp-0123456789abcdef"));
  fs::create_symlink(elsewhere.path() / "nowhere", folder / (name + ".tmp-dangling"));
  fs::create_directory(folder / (name + ".tmp-folder"));
  std::ofstream(folder / (name + ".tmp-left-by-a-crash")) << "half a buffer";

  ASSERT_TRUE(storage.Save(History(5)));
  HeartbeatLog loaded;
  ASSERT_TRUE(storage.Load(&loaded));
  EXPECT_EQ(loaded, History(5));
  EXPECT_EQ(ReadBytes(victim), "not yours");
  EXPECT_FALSE(fs::exists(elsewhere.path() / "nowhere"));
  EXPECT_EQ(TemporaryFilesIn(folder), std::vector<std::string>{name + ".tmp-folder"});
  EXPECT_TRUE(Errors().empty());
}

// A fresh folder that cannot be written, without the lock file yet: the failure names the lock
// file that could not be made, and why.
TEST_F(HeartbeatStorageDiskTest, LockFileThatCannotBeMadeIsNamedWithTheReason) {
  ScopedTmpfs disk("size=4m");
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs of our own: " << disk.error();
  ScopedAppDataFolder app_data(disk.path());
  HeartbeatStorage storage(kKey, logger_);
  const fs::path file = FolderIn(app_data) / HeartbeatStorage::FileNameForKey(kKey);
  ASSERT_TRUE(fs::exists(file));
  ASSERT_FALSE(fs::exists(file.string() + ".lock"));
  ASSERT_TRUE(disk.MakeReadOnly()) << std::strerror(errno);
  HeartbeatLog log;
  EXPECT_FALSE(storage.Load(&log));
  EXPECT_EQ(Errors(), std::vector<std::string>{"Unable to lock '" + file.string() +
                                               ".lock': Read-only file system."});
}

// A save goes through a new file: it must not open the history to other users (0600 stays
// 0600), nor give it to whoever saved last (the superuser saving a user's file); and the fresh
// file that follows a damaged one is as closed as that one was.
TEST_F(HeartbeatStorageDiskTest, SavesKeepTheFilesPermissionsAndOwner) {
  ScopedAppDataFolder app_data;
  HeartbeatStorage storage(kKey, logger_);
  const fs::path file = FolderIn(app_data) / HeartbeatStorage::FileNameForKey(kKey);
  const bool superuser = geteuid() == 0;
  constexpr uid_t kNobody = 65534;
  for (const fs::perms mode :
       {fs::perms::owner_read | fs::perms::owner_write,
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read}) {
    SCOPED_TRACE(static_cast<int>(mode));
    ASSERT_TRUE(storage.Save(History(3)));
    fs::permissions(file, mode);
    if (superuser) {
      ASSERT_EQ(chown(file.c_str(), kNobody, kNobody), 0);
    }
    ASSERT_TRUE(storage.Save(History(4)));
    EXPECT_EQ(fs::status(file).permissions(), mode);
    struct stat status;
    ASSERT_EQ(stat(file.c_str(), &status), 0);
    if (superuser) {
      EXPECT_EQ(status.st_uid, kNobody);
      EXPECT_EQ(status.st_gid, kNobody);
    }

    std::ofstream(file, std::ios::binary | std::ios::trunc) << "damaged";
    HeartbeatLog log;
    ASSERT_TRUE(storage.Load(&log));
    EXPECT_EQ(fs::status(file).permissions(), mode) << "the fresh file after a damaged one";
    ASSERT_EQ(stat(file.c_str(), &status), 0);
    if (superuser) {
      EXPECT_EQ(status.st_uid, kNobody);
    }
  }
  EXPECT_EQ(Errors().size(), 2u) << "only the two damaged files";
}

TEST(SharedFileTest, CreateNewFileRefusesAnythingAlreadyThere) {
  TempDir work;
  const fs::path target = work.path() / "target";
  std::ofstream(target) << "kept";
  struct Case {
    const char* name;
    fs::path path;
  };
  fs::create_directory(work.path() / "folder");
  fs::create_symlink(target, work.path() / "link");
  fs::create_symlink(work.path() / "nowhere", work.path() / "dangling");
  const Case cases[] = {
      {"a file", target},
      {"a folder", work.path() / "folder"},
      {"a link to a file", work.path() / "link"},
      {"a link to nowhere", work.path() / "dangling"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_EQ(CreateNewFile(c.path.native(), &error), nullptr);
    EXPECT_EQ(error, "File exists");
  }
  EXPECT_EQ(ReadBytes(target), "kept");
  EXPECT_FALSE(fs::exists(work.path() / "nowhere"));

  std::string error;
  UniqueFile created = CreateNewFile((work.path() / "new").native(), &error);
  ASSERT_NE(created, nullptr) << error;
  ASSERT_GE(std::fputs("new", created.get()), 0);
  created.reset();
  EXPECT_EQ(ReadBytes(work.path() / "new"), "new");
}

}  // namespace
}  // namespace firebase

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "firebase/heartbeat/file_lock.h"

namespace firebase {
namespace {

std::string ErrnoText(int code) { return std::generic_category().message(code); }

}  // namespace

bool FileLock::Open(const NativeString& path, Handle* handle, std::string* error) {
  // flock works on any descriptor, so a lock file that exists in a folder we may no longer
  // write still serves read-only.
  int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
  int reason = errno;
  if (descriptor < 0 && (errno == EACCES || errno == EROFS)) {
    descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    // A lock file missing from a folder that cannot be written: why it could not be made.
    if (descriptor < 0 && errno != ENOENT) reason = errno;
  }
  if (descriptor < 0) {
    *error = ErrnoText(reason);
    return false;
  }
  struct stat status;
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    *error = "not a regular file";
    close(descriptor);
    return false;
  }
  *handle = descriptor;
  return true;
}

FileLock::Outcome FileLock::Lock(Handle handle, bool wait, std::string* error) {
  for (;;) {
    if (flock(handle, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) return Outcome::kLocked;
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK && !wait) return Outcome::kBusy;
    *error = ErrnoText(errno);
    return Outcome::kFailed;
  }
}

void FileLock::Unlock(Handle handle) { flock(handle, LOCK_UN); }

void FileLock::Close(Handle handle) { close(handle); }

bool FileLock::IsAtPath(Handle handle, const NativeString& path) {
  struct stat held;
  struct stat named;
  return fstat(handle, &held) == 0 && lstat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

bool FileLock::IdentityOf(Handle handle, FileIdentity* identity) {
  struct stat status;
  if (fstat(handle, &status) != 0) return false;
  identity->volume = static_cast<uint64_t>(status.st_dev);
  identity->index = static_cast<uint64_t>(status.st_ino);
  return true;
}

}  // namespace firebase

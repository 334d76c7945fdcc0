#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "firebase/heartbeat/shared_file.h"

namespace firebase {
namespace {

// Closes a descriptor that no stream owns yet.
class ScopedDescriptor {
 public:
  explicit ScopedDescriptor(int descriptor) : descriptor_(descriptor) {}
  ~ScopedDescriptor() {
    if (descriptor_ >= 0) close(descriptor_);
  }
  ScopedDescriptor(const ScopedDescriptor&) = delete;
  ScopedDescriptor& operator=(const ScopedDescriptor&) = delete;

  int get() const { return descriptor_; }
  int Release() {
    int descriptor = descriptor_;
    descriptor_ = -1;
    return descriptor;
  }

 private:
  int descriptor_;
};

}  // namespace

UniqueFile OpenSharedFile(const NativeString& path, const char* mode) {
  int flags = 0;
  if (std::strcmp(mode, "rb") == 0) {
    flags = O_RDONLY;
  } else if (std::strcmp(mode, "ab") == 0) {
    flags = O_WRONLY | O_CREAT | O_APPEND;
  } else if (std::strcmp(mode, "wb") == 0) {
    flags = O_WRONLY | O_CREAT | O_TRUNC;
  } else {
    errno = EINVAL;
    return nullptr;
  }
  // Non-blocking only while opening, so that a FIFO in the file's place cannot stall the
  // caller; it is then refused with everything else that is not a regular file, which
  // Windows would not open as a file either.
  ScopedDescriptor descriptor(open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666));
  if (descriptor.get() < 0) return nullptr;
  struct stat status;
  if (fstat(descriptor.get(), &status) != 0) return nullptr;
  if (!S_ISREG(status.st_mode)) {
    errno = EISDIR;
    return nullptr;
  }
  if (fcntl(descriptor.get(), F_SETFL, flags & O_APPEND) != 0) return nullptr;
  UniqueFile file(fdopen(descriptor.get(), mode));
  if (file != nullptr) descriptor.Release();
  return file;
}

UniqueFile CreateNewFile(const NativeString& path, std::string* error) {
  // O_EXCL with O_CREAT never follows a link, not even one that leads nowhere.
  ScopedDescriptor descriptor(
      open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (descriptor.get() < 0) {
    *error = ErrnoText();
    return nullptr;
  }
  UniqueFile file(fdopen(descriptor.get(), "wb"));
  if (file == nullptr) {
    *error = ErrnoText();
    unlink(path.c_str());
    return nullptr;
  }
  descriptor.Release();
  return file;
}

int64_t SeekToEndAndTell(std::FILE* file) {
  if (fseeko(file, 0, SEEK_END) != 0) return -1;
  return static_cast<int64_t>(ftello(file));
}

bool FlushToDisk(std::FILE* file) { return std::fflush(file) == 0 && fsync(fileno(file)) == 0; }

bool ReplaceFileAtomically(const NativeString& source, const NativeString& target,
                           std::string* error) {
  if (rename(source.c_str(), target.c_str()) == 0) return true;
  *error = ErrnoText();
  return false;
}

void TakePermissionsOf(const NativeString& model, std::FILE* file) {
  struct stat old_status;
  struct stat new_status;
  const int descriptor = fileno(file);
  if (stat(model.c_str(), &old_status) != 0 || fstat(descriptor, &new_status) != 0) return;
  // Without the set-id bits: a copy of a data file never needs them.
  static_cast<void>(fchmod(descriptor, old_status.st_mode & 0777));
  if (old_status.st_uid != new_status.st_uid || old_status.st_gid != new_status.st_gid) {
    // Only the superuser may give a file away; anyone else keeps what the system made.
    static_cast<void>(fchown(descriptor, old_status.st_uid, old_status.st_gid));
  }
}

void RemoveFile(const NativeString& path) { unlink(path.c_str()); }

std::string ErrnoText() { return std::generic_category().message(errno); }

}  // namespace firebase

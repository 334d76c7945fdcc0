/*
 * Opens, locks and identifies a lock file through Win32 handles. Open yields a handle that the
 * caller owns and passes to Lock, Unlock and finally Close. Because the file is shared for
 * deletion, its name can come to mean another file while a handle is held; IsAtPath detects that
 * by comparing volume and file index, the same pair that IdentityOf reports.
 */
#include "base/windows_support.h"
#include "firebase/heartbeat/file_lock.h"

namespace firebase {

bool FileLock::Open(const NativeString& path, Handle* handle, std::string* error) {
  // Opening the reparse point itself keeps a link at the lock file's name from leading
  // anywhere; it is then refused as a file that is not a plain file.
  constexpr DWORD kSharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  constexpr DWORD kFlags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
  base::ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, kSharing, nullptr,
                                      OPEN_ALWAYS, kFlags, nullptr));
  // A read-only file refuses write access, but LockFileEx needs only read or write access, so a
  // read handle still serves. OPEN_EXISTING keeps this second try from creating anything.
  if (!file.IsValid() && GetLastError() == ERROR_ACCESS_DENIED) {
    file.Reset(
        CreateFileW(path.c_str(), GENERIC_READ, kSharing, nullptr, OPEN_EXISTING, kFlags, nullptr));
  }
  if (!file.IsValid()) {
    *error = base::SystemErrorText();
    return false;
  }
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(file.get(), &information) ||
      (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) !=
          0) {
    *error = "not a regular file";
    return false;
  }
  *handle = file.Release();
  // Until here the scoped handle closes the file on each early return, leaving `*handle`
  // untouched.
  return true;
}

FileLock::Outcome FileLock::Lock(Handle handle, bool wait, std::string* error) {
  // Zeroed offsets start the range at byte 0; with both length halves at MAXDWORD it covers the
  // whole file, even an empty one.
  OVERLAPPED whole_file = {};
  const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
  if (LockFileEx(handle, flags, 0, MAXDWORD, MAXDWORD, &whole_file)) return Outcome::kLocked;
  const DWORD code = GetLastError();
  // Only a try without waiting can report busy; with `wait`, the same codes count as failures.
  if (!wait && (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING)) return Outcome::kBusy;
  *error = base::SystemErrorText(code);
  return Outcome::kFailed;
}

void FileLock::Unlock(Handle handle) {
  OVERLAPPED whole_file = {};
  // The range must match the one Lock took, or nothing is unlocked.
  UnlockFileEx(handle, 0, MAXDWORD, MAXDWORD, &whole_file);
}

void FileLock::Close(Handle handle) { CloseHandle(handle); }

bool FileLock::IsAtPath(Handle handle, const NativeString& path) {
  // Opened for its identity alone: no access asked, every sharing allowed.
  base::ScopedHandle named(
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION held;
  BY_HANDLE_FILE_INFORMATION at_path;
  // A missing file or failed query also gives false.
  return named.IsValid() && GetFileInformationByHandle(handle, &held) &&
         GetFileInformationByHandle(named.get(), &at_path) &&
         held.dwVolumeSerialNumber == at_path.dwVolumeSerialNumber &&
         held.nFileIndexHigh == at_path.nFileIndexHigh &&
         held.nFileIndexLow == at_path.nFileIndexLow;
}

bool FileLock::IdentityOf(Handle handle, FileIdentity* identity) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(handle, &information)) return false;
  identity->volume = information.dwVolumeSerialNumber;
  // Widened before the shift, since shifting 32 bits by 32 is undefined: high 1, low 2 gives
  // 4294967298.
  identity->index =
      (static_cast<uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  return true;
}

}  // namespace firebase

// The POSIX calls under the filesystem helpers. Native text is UTF-8 here, so the conversion
// calls only repair malformed input the way the Windows calls do, which keeps paths and
// texts the same on both systems.

#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "firebase/support/filesystem_internal.h"
#include "firebase/support/utf8.h"

namespace firebase {
namespace internal {
namespace {

// HRESULT_FROM_WIN32(ERROR_ENVVAR_NOT_FOUND): the code a Windows look-up would give for a
// folder that its environment does not name.
constexpr uint32_t kEnvironmentVariableNotFound = 0x800700CBu;
// Win32 codes for the same failures as the Windows conversion calls.
constexpr unsigned long kErrorInsufficientBuffer = 122;
constexpr unsigned long kErrorInvalidParameter = 87;

thread_local unsigned long g_last_conversion_error = 0;

int CopyRepaired(const char* text, int length, char* out, int out_capacity) {
  std::string repaired = RepairUtf8(text, static_cast<size_t>(length));
  if (repaired.size() > static_cast<size_t>(INT_MAX)) {
    g_last_conversion_error = kErrorInvalidParameter;
    return 0;
  }
  const int size = static_cast<int>(repaired.size());
  if (out == nullptr) return size;
  if (size > out_capacity) {
    g_last_conversion_error = kErrorInsufficientBuffer;
    return 0;
  }
  std::copy(repaired.begin(), repaired.end(), out);
  return size;
}

}  // namespace

bool FindLocalAppDataFolder(NativeString* folder, int32_t* error_code) {
  // The XDG rules: an unset, empty or relative $XDG_DATA_HOME is ignored. (The runtime never
  // changes its own environment, so reading it races with nothing.)
  const char* data_home = std::getenv("XDG_DATA_HOME");  // NOLINT(concurrency-mt-unsafe)
  if (data_home != nullptr && data_home[0] == '/') {
    folder->assign(data_home);
    return true;
  }
  const char* home = std::getenv("HOME");  // NOLINT(concurrency-mt-unsafe)
  if (home != nullptr && home[0] != '\0') {
    folder->assign(home).append("/.local/share");
    return true;
  }
  *error_code = static_cast<int32_t>(kEnvironmentVariableNotFound);
  return false;
}

DirectoryCreation MakeDirectory(const NativeString& path) {
  // Owner only, as the XDG rules ask for folders made below the data folder.
  if (mkdir(path.c_str(), 0700) == 0) return DirectoryCreation::kCreated;
  return errno == EEXIST ? DirectoryCreation::kAlreadyExists : DirectoryCreation::kFailed;
}

PathKind GetPathKind(const NativeString& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return PathKind::kUnknown;
  return S_ISDIR(status.st_mode) ? PathKind::kDirectory : PathKind::kNotDirectory;
}

int ConvertUtf8ToNative(const char* text, int length, NativeChar* out, int out_capacity) {
  return CopyRepaired(text, length, out, out_capacity);
}

int ConvertNativeToUtf8(const NativeChar* text, int count, char* out, int out_capacity) {
  return CopyRepaired(text, count, out, out_capacity);
}

unsigned long LastConversionError() { return g_last_conversion_error; }

}  // namespace internal
}  // namespace firebase

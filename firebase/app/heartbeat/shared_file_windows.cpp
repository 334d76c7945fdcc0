/*
 * Windows versions of the shared file primitives: opening without shutting out other openers,
 * measuring, flushing, replacing and deleting. Failures come back as return values, except that a
 * failed delete is ignored.
 */
#include <io.h>
#include <share.h>

#include <string>

#include "firebase/app/heartbeat/shared_file.h"
#include "firebase/support/windows_support.h"

namespace firebase {

UniqueFile OpenSharedFile(const NativeString& path, const char* mode) {
  const std::string narrow_mode(mode);
  const std::wstring wide_mode(narrow_mode.begin(), narrow_mode.end());
  return UniqueFile(_wfsopen(path.c_str(), wide_mode.c_str(), _SH_DENYNO));
}

int64_t SeekToEndAndTell(std::FILE* file) {
  if (_fseeki64(file, 0, SEEK_END) != 0) return -1;
  return _ftelli64(file);
}

// The order matters: fflush hands the C library's buffer to the system, then _commit forces it to
// the disk.
bool FlushToDisk(std::FILE* file) { return std::fflush(file) == 0 && _commit(_fileno(file)) == 0; }

bool ReplaceFileAtomically(const NativeString& source, const NativeString& target) {
  return MoveFileExW(source.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void RemoveFile(const NativeString& path) { DeleteFileW(path.c_str()); }

}  // namespace firebase

#include <fcntl.h>
#include <io.h>
#include <share.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "base/windows_support.h"
#include "firebase/heartbeat/shared_file.h"

namespace firebase {

UniqueFile OpenSharedFile(const NativeString& path, const char* mode) {
  const std::string narrow_mode(mode);
  const std::wstring wide_mode(narrow_mode.begin(), narrow_mode.end());
  return UniqueFile(_wfsopen(path.c_str(), wide_mode.c_str(), _SH_DENYNO));
}

UniqueFile CreateNewFile(const NativeString& path, std::string* error) {
  // CREATE_NEW fails on anything already there, a symbolic link included.
  base::ScopedHandle handle(CreateFileW(path.c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.IsValid()) {
    *error = base::SystemErrorText();
    return nullptr;
  }
  const int descriptor =
      _open_osfhandle(reinterpret_cast<intptr_t>(handle.get()), _O_WRONLY | _O_BINARY);
  if (descriptor < 0) {
    *error = ErrnoText();
    handle.Reset();
    DeleteFileW(path.c_str());
    return nullptr;
  }
  handle.Release();  // The descriptor owns it now.
  UniqueFile file(_fdopen(descriptor, "wb"));
  if (file == nullptr) {
    *error = ErrnoText();
    _close(descriptor);
    DeleteFileW(path.c_str());
  }
  return file;
}

int64_t SeekToEndAndTell(std::FILE* file) {
  if (_fseeki64(file, 0, SEEK_END) != 0) return -1;
  return _ftelli64(file);
}

bool FlushToDisk(std::FILE* file) { return std::fflush(file) == 0 && _commit(_fileno(file)) == 0; }

bool ReplaceFileAtomically(const NativeString& source, const NativeString& target,
                           std::string* error) {
  // A virus scanner, an indexer or a backup tool that opens the file without delete sharing
  // makes the replace fail for a few milliseconds: worth waiting for, up to 150 ms in all,
  // before the caller turns to something less safe.
  constexpr DWORD kBackOffMilliseconds[] = {1, 2, 5, 10, 20, 40, 72};
  for (const DWORD back_off : kBackOffMilliseconds) {
    if (MoveFileExW(source.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return true;
    }
    const DWORD code = GetLastError();
    if (code != ERROR_SHARING_VIOLATION && code != ERROR_ACCESS_DENIED) {
      *error = base::SystemErrorText(code);
      return false;
    }
    Sleep(back_off);
  }
  if (MoveFileExW(source.c_str(), target.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  *error = base::SystemErrorText();
  return false;
}

void TakePermissionsOf(const NativeString&, std::FILE*) {
  // CreateFileW without security attributes gives the file its folder's inherited access
  // rules, which the old file had too: nothing to copy.
}

void RemoveFile(const NativeString& path) { DeleteFileW(path.c_str()); }

std::string ErrnoText() { return std::generic_category().message(errno); }

}  // namespace firebase

// The Win32 calls under the filesystem helpers: the known-folder look-up, directory creation
// and the UTF-8 <-> UTF-16 conversion calls.

// <windows.h> first, with the project's settings; the shell headers build on it.
#include "base/windows_support.h"
// clang-format off
#include <knownfolders.h>
#include <shlobj.h>
// clang-format on

#include <memory>

#include "firebase/support/filesystem_internal.h"

namespace firebase {
namespace internal {
namespace {

struct CoTaskMemDeleter {
  void operator()(wchar_t* memory) const { CoTaskMemFree(memory); }
};

}  // namespace

bool FindLocalAppDataFolder(NativeString* folder, int32_t* error_code) {
  PWSTR raw_path = nullptr;
  HRESULT result = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &raw_path);
  // The buffer is the caller's to free even when the look-up fails.
  std::unique_ptr<wchar_t, CoTaskMemDeleter> path(raw_path);
  if (FAILED(result)) {
    *error_code = static_cast<int32_t>(result);
    return false;
  }
  folder->assign(path != nullptr ? path.get() : L"");
  return true;
}

DirectoryCreation MakeDirectory(const NativeString& path) {
  if (CreateDirectoryW(path.c_str(), nullptr)) return DirectoryCreation::kCreated;
  return GetLastError() == ERROR_ALREADY_EXISTS ? DirectoryCreation::kAlreadyExists
                                                : DirectoryCreation::kFailed;
}

PathKind GetPathKind(const NativeString& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::kUnknown;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::kDirectory
                                                      : PathKind::kNotDirectory;
}

int ConvertUtf8ToNative(const char* text, int length, NativeChar* out, int out_capacity) {
  return MultiByteToWideChar(CP_UTF8, 0, text, length, out, out_capacity);
}

int ConvertNativeToUtf8(const NativeChar* text, int count, char* out, int out_capacity) {
  return WideCharToMultiByte(CP_UTF8, 0, text, count, out, out_capacity, nullptr, nullptr);
}

unsigned long LastConversionError() { return GetLastError(); }

}  // namespace internal
}  // namespace firebase

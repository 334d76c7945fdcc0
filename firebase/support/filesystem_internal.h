#ifndef FIREBASE_SUPPORT_FILESYSTEM_INTERNAL_H_
#define FIREBASE_SUPPORT_FILESYSTEM_INTERNAL_H_

// The system calls under filesystem.h, one small function each, defined by
// filesystem_windows.cpp or filesystem_posix.cpp. filesystem.cpp holds everything the two
// systems share: argument checks, the walk over path levels, buffer checks and error texts.

#include <cstdint>

#include "firebase/support/filesystem.h"

namespace firebase {
namespace internal {

// Looks up the local application-data folder. False when the look-up fails, with the
// system's signed result code in `*error_code`.
bool FindLocalAppDataFolder(NativeString* folder, int32_t* error_code);

enum class DirectoryCreation { kCreated, kAlreadyExists, kFailed };
DirectoryCreation MakeDirectory(const NativeString& path);

enum class PathKind { kUnknown, kDirectory, kNotDirectory };
// What is at `path`: kUnknown when nothing is there or it cannot be examined.
PathKind GetPathKind(const NativeString& path);

// The conversion calls, with the contract of MultiByteToWideChar and WideCharToMultiByte
// (code page UTF-8, flags 0): with a null `out`, the number of units the result needs;
// otherwise the number of units written into `out` (at most `out_capacity`). 0 on failure.
// `length` and `count` are positive.
int ConvertUtf8ToNative(const char* text, int length, NativeChar* out, int out_capacity);
int ConvertNativeToUtf8(const NativeChar* text, int count, char* out, int out_capacity);

// The code of the calling thread's last failed conversion (GetLastError on Windows).
unsigned long LastConversionError();

}  // namespace internal
}  // namespace firebase

#endif  // FIREBASE_SUPPORT_FILESYSTEM_INTERNAL_H_

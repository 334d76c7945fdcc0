#ifndef FIREBASE_HEARTBEAT_SHARED_FILE_H_
#define FIREBASE_HEARTBEAT_SHARED_FILE_H_

// The file operations of the heartbeat storage, by native path (UTF-16 on Windows). Files are
// opened without any sharing restriction, so other processes of the same app may read them at
// the same time; writers agree through a `FileLock`. Errors: null or false, and where an
// `error` out-parameter is given, a readable text saying why; nothing throws or logs.

#include <cstdint>
#include <cstdio>
#include <string>

#include "firebase/support/filesystem.h"

namespace firebase {

// Opens the regular file at `path` with the stdio `mode` ("rb", "ab" or "wb"), shared for
// reading and writing by others. Null when it cannot be opened or is not a regular file (a
// directory, for one, never opens); `errno` then says why.
[[nodiscard]] UniqueFile OpenSharedFile(const NativeString& path, const char* mode);

// Creates a new, empty file at `path` and opens it for binary writing. Exclusive: null when
// anything is at `path` already (a file, a folder, a symbolic link even to nowhere), so a
// link placed there cannot send the bytes elsewhere.
[[nodiscard]] UniqueFile CreateNewFile(const NativeString& path, std::string* error);

// Moves to the end of `file` and returns that position: its size. -1 when it cannot be told.
[[nodiscard]] int64_t SeekToEndAndTell(std::FILE* file);

// Pushes everything written to `file` through to the disk.
[[nodiscard]] bool FlushToDisk(std::FILE* file);

// Puts the file `source` in the place of `target` in one step: afterwards `target` is either
// the old file or the whole new one, even after a crash (and, for a `source` flushed to disk,
// after a power loss). False, with both files left as they were, when the system refuses (on
// Windows when another process holds `target` open without delete sharing for longer than the
// 150 ms or so that a refused replace is tried again for).
[[nodiscard]] bool ReplaceFileAtomically(const NativeString& source, const NativeString& target,
                                         std::string* error);

// Gives the new file `file` the permission bits of the file at `model` (and, where the
// system lets this process, its owner and group), so that a file rewritten through a new one
// stays as open, or as closed, to others as it was. Nothing happens when `model` is missing.
// On Windows a new file already takes the access rules of its folder, as the old one did.
void TakePermissionsOf(const NativeString& model, std::FILE* file);

// Removes the file at `path` if it can; nothing happens otherwise.
void RemoveFile(const NativeString& path);

// The text of the current `errno`, for failures of the stdio calls and of `OpenSharedFile`.
std::string ErrnoText();

}  // namespace firebase

#endif  // FIREBASE_HEARTBEAT_SHARED_FILE_H_

#ifndef FIREBASE_SUPPORT_FILESYSTEM_H_
#define FIREBASE_SUPPORT_FILESYSTEM_H_

// Finds the current user's local application-data folder, forms per-application paths below
// it, and converts text between the runtime's UTF-8 and the native text of file paths.
//
// Errors: these helpers never throw and never log. A failure gives an empty result (or
// false) and, when `error_message` is not null, replaces `*error_message` with one readable
// text; a successful call leaves `*error_message` untouched. No error text ends with a full
// stop. All functions keep no state and may be called from any thread.

#include <cstdio>
#include <memory>
#include <string>

namespace firebase {

// An open C stream, closed when it goes.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

// The text of native file paths: UTF-16 on Windows, whose file functions take wide paths;
// UTF-8 bytes elsewhere.
#if defined(_WIN32)
using NativeChar = wchar_t;
#else
using NativeChar = char;
#endif
using NativeString = std::basic_string<NativeChar>;

// The folder of the application `app_name` (UTF-8, may be null) below the local
// application-data folder, as UTF-8: the folder's own path, "/" and `app_name`. Levels below
// the folder are joined with "/" on every platform.
//
// With `create_missing`, `app_name` is split at "/" into its non-empty components and every
// level is created in turn (a name made only of slashes yields the folder itself); a failing
// level stops the walk and the levels made before it stay. Without it nothing on disk is
// touched and the result need not exist.
//
// The local application-data folder is FOLDERID_LocalAppData on Windows; elsewhere
// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share. When neither
// variable gives a folder, the look-up fails as a failing Windows look-up does, with the
// code of a missing environment variable (HRESULT 0x800700CB, written as -2147024693).
[[nodiscard]] std::string AppDataDir(const char* app_name, bool create_missing,
                                     std::string* error_message = nullptr);

// Creates the one directory `path` (its parent must exist). True when the directory exists
// afterwards, whether it was made now or was there before; false when the path is taken by
// something that is not a directory or the system refuses.
[[nodiscard]] bool CreateDirectoryLevel(const NativeString& path,
                                        std::string* error_message = nullptr);

// Converts UTF-8 to native text. Malformed UTF-8 is not refused: each maximal ill-formed
// subsequence becomes U+FFFD, as the Windows conversion does. Empty for empty input (no error
// text) and on failure; texts longer than 2^31 - 1 bytes fail.
[[nodiscard]] NativeString Utf8ToNative(const std::string& text,
                                        std::string* error_message = nullptr);

// Converts `count` native characters at `text` to UTF-8; an unpaired surrogate (Windows) or
// a malformed sequence (elsewhere) becomes U+FFFD. Empty for a count of 0 (no error text) and
// on failure; a negative count fails.
[[nodiscard]] std::string NativeToUtf8(const NativeChar* text, int count,
                                       std::string* error_message = nullptr);
[[nodiscard]] std::string NativeToUtf8(const NativeString& text,
                                       std::string* error_message = nullptr);

}  // namespace firebase

#endif  // FIREBASE_SUPPORT_FILESYSTEM_H_

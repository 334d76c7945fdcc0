// The parts of the filesystem helpers that both systems share. The system calls themselves
// are in filesystem_windows.cpp and filesystem_posix.cpp (see filesystem_internal.h).

#include "firebase/support/filesystem.h"

#include <climits>
#include <cstddef>
#include <string>

#include "firebase/support/filesystem_internal.h"

namespace firebase {
namespace {

// The Win32 code for a parameter out of range (ERROR_INVALID_PARAMETER), reported for lengths
// that the 32-bit conversion calls cannot take.
constexpr unsigned long kErrorInvalidParameter = 87;

void SetError(std::string* error_message, std::string text) {
  if (error_message != nullptr) *error_message = std::move(text);
}

}  // namespace

// Checks the name before looking up the folder, so a bad name gives the same error whatever the
// environment holds. After that, one branch only joins text and the other walks the levels and
// creates them.
std::string AppDataDir(const char* app_name, bool create_missing, std::string* error_message) {
  if (app_name == nullptr || *app_name == '\0') {
    SetError(error_message, "AppDataDir failed: no app_name provided");
    return std::string();
  }
  const std::string name(app_name);
  if (name.find('\\') != std::string::npos) {
    SetError(error_message, "AppDataDir failed: app_name should not contain backward slashes");
    return std::string();
  }

  NativeString folder;
  int32_t error_code = 0;
  if (!internal::FindLocalAppDataFolder(&folder, &error_code)) {
    SetError(error_message, "Failed to find the local application data directory (error code: " +
                                std::to_string(error_code) + ")");
    return std::string();
  }
  // An empty folder would otherwise turn the result into a path at the root, such as "/tarvel".
  if (folder.empty()) return std::string();

  if (!create_missing) {
    // The name is converted in one piece, so its extra slashes stay: "a//b/" gives the folder
    // followed by "/a//b/".
    NativeString converted = Utf8ToNative(name, error_message);
    if (converted.empty()) return std::string();
    return NativeToUtf8(folder + NativeChar('/') + converted, error_message);
  }

  NativeString path = folder;
  size_t start = 0;
  // Each pass handles the text up to the next slash; an empty component is skipped. For "/a//b":
  // start 0 finds the slash at 0 and adds nothing, start 1 adds "a", start 3 adds nothing, start 4
  // adds "b", and start 6 ends the loop.
  while (start < name.size()) {
    // The byte for "/" does not occur inside a multi-byte UTF-8 sequence, so cutting here cannot
    // split a character.
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    if (end > start) {
      path += NativeChar('/');
      path += Utf8ToNative(name.substr(start, end - start));
      // Parents come before children, because each call makes one level only.
      if (!CreateDirectoryLevel(path, error_message)) return std::string();
    }
    start = end + 1;
  }
  return NativeToUtf8(path, error_message);
}

// Tries to create first and looks at the path only after a collision. Testing for existence first
// would leave a gap in which another process could make the same directory and turn this call into
// a failure.
bool CreateDirectoryLevel(const NativeString& path, std::string* error_message) {
  switch (internal::MakeDirectory(path)) {
    case internal::DirectoryCreation::kCreated:
      return true;
    case internal::DirectoryCreation::kAlreadyExists:
      switch (internal::GetPathKind(path)) {
        case internal::PathKind::kDirectory:
          return true;
        case internal::PathKind::kNotDirectory:
          if (error_message != nullptr) {
            *error_message = "Could not create directory " + NativeToUtf8(path) +
                             ": non-directory already exists";
          }
          return false;
        case internal::PathKind::kUnknown:
          // Something was there when creation collided, but it cannot be examined now, for example
          // because it has since been removed. This ends in the general message below.
          break;
      }
      break;
    case internal::DirectoryCreation::kFailed:
      break;
  }
  if (error_message != nullptr) *error_message = "Could not create directory " + NativeToUtf8(path);
  return false;
}

NativeString Utf8ToNative(const std::string& text, std::string* error_message) {
  // The conversion calls need a positive length and use 0 for failure, so empty text has to be
  // answered here or it would be reported as an error.
  if (text.empty()) return NativeString();
  if (text.size() > static_cast<size_t>(INT_MAX)) {
    SetError(error_message,
             "Utf8ToNative failed with code " + std::to_string(kErrorInvalidParameter));
    return NativeString();
  }
  const int length = static_cast<int>(text.size());
  // The first call only measures; the second one fills a buffer of that size.
  const int count = internal::ConvertUtf8ToNative(text.data(), length, nullptr, 0);
  if (count <= 0) {
    SetError(error_message,
             "Utf8ToNative failed with code " + std::to_string(internal::LastConversionError()));
    return NativeString();
  }
  // One unit more than asked for, left zero: a conversion that writes past its count shows.
  NativeString buffer(static_cast<size_t>(count) + 1, NativeChar(0));
  const int written = internal::ConvertUtf8ToNative(text.data(), length, &buffer[0], count);
  // With a count of 3 the buffer has 4 units, and index 3 must still be zero after the call.
  if (written <= 0 || written > count || buffer[static_cast<size_t>(count)] != 0) {
    SetError(error_message,
             "Utf8ToNative failed: MultiByteToWideChar returned " + std::to_string(written));
    return NativeString();
  }
  // Drops the extra unit, which would otherwise stay in the result as a trailing zero character.
  buffer.resize(static_cast<size_t>(written));
  return buffer;
}

std::string NativeToUtf8(const NativeChar* text, int count, std::string* error_message) {
  // Tested before the pointer, so a null pointer with a count of 0 is empty text and not an error.
  if (count == 0) return std::string();
  if (count < 0 || text == nullptr) {
    SetError(error_message,
             "NativeToUtf8 failed with code " + std::to_string(kErrorInvalidParameter));
    return std::string();
  }
  const int size = internal::ConvertNativeToUtf8(text, count, nullptr, 0);
  if (size <= 0) {
    SetError(error_message,
             "NativeToUtf8 failed with code " + std::to_string(internal::LastConversionError()));
    return std::string();
  }
  std::string buffer(static_cast<size_t>(size) + 1, '\0');
  const int written = internal::ConvertNativeToUtf8(text, count, &buffer[0], size);
  if (written <= 0 || written > size || buffer[static_cast<size_t>(size)] != '\0') {
    SetError(error_message,
             "NativeToUtf8 failed: WideCharToMultiByte returned " + std::to_string(written));
    return std::string();
  }
  buffer.resize(static_cast<size_t>(written));
  return buffer;
}

std::string NativeToUtf8(const NativeString& text, std::string* error_message) {
  // Must come before the cast: a size of 2^32 + 3 could become a count of 3 and silently convert
  // only the start of the text.
  if (text.size() > static_cast<size_t>(INT_MAX)) {
    SetError(error_message,
             "NativeToUtf8 failed with code " + std::to_string(kErrorInvalidParameter));
    return std::string();
  }
  return NativeToUtf8(text.data(), static_cast<int>(text.size()), error_message);
}

}  // namespace firebase

#ifndef FIREBASE_SUPPORT_WINDOWS_SUPPORT_H_
#define FIREBASE_SUPPORT_WINDOWS_SUPPORT_H_

// What the Windows files of the runtime share: <windows.h> included once, with the project's
// settings, and a scoped handle. Include it only from `_windows.cpp` files; portable code never
// sees Win32 types.

#if !defined(_WIN32)
#error "windows_support.h is for the Windows files only"
#endif

#include <windows.h>

#include <string>
#include <utility>

// The one UTF-8 <-> UTF-16 conversion of the Windows files: Utf8ToNative and NativeToUtf8.
#include "firebase/support/filesystem.h"

namespace firebase {

// The module (executable or DLL) that the calling code was linked into: the instance that its
// window classes and windows belong to. The handle needs no closing.
inline HINSTANCE CurrentModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&CurrentModule), &module);
  return module;
}

// The system's text for an error code of GetLastError, in UTF-8, with the code beside it.
inline std::string SystemErrorText(DWORD code = GetLastError()) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = length > 0 ? NativeToUtf8(text, static_cast<int>(length)) : std::string();
  if (text != nullptr) LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  if (message.empty()) message = "system error";
  return message + " (code " + std::to_string(code) + ")";
}

// Owns one kernel handle (mutex, semaphore, thread, file) and closes it when destroyed.
// Null and INVALID_HANDLE_VALUE both mean "no handle". Movable, not copyable.
class ScopedHandle {
 public:
  ScopedHandle() = default;
  explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
  ~ScopedHandle() { Close(); }

  ScopedHandle(ScopedHandle&& other) noexcept : handle_(other.Release()) {}
  ScopedHandle& operator=(ScopedHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;

  bool IsValid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

  // Gives up ownership without closing.
  HANDLE Release() { return std::exchange(handle_, nullptr); }
  // Closes the handle it owns, then owns `handle`.
  void Reset(HANDLE handle = nullptr) {
    Close();
    handle_ = handle;
  }

 private:
  void Close() {
    if (IsValid()) CloseHandle(handle_);
    handle_ = nullptr;
  }

  HANDLE handle_ = nullptr;
};

}  // namespace firebase

#endif  // FIREBASE_SUPPORT_WINDOWS_SUPPORT_H_

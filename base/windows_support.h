#ifndef BASE_WINDOWS_SUPPORT_H_
#define BASE_WINDOWS_SUPPORT_H_

// Errors: nothing throws; a conversion that fails returns false (or empty text) with the system's
// error code where asked, a handle not had is invalid.

// What the Windows files of the runtime and of the embedding share: <windows.h> included once,
// with the project's settings, the one conversion between UTF-8 and UTF-16, the system's error
// texts and a scoped handle. Include it only from Windows files; portable code never sees Win32
// types.

#if !defined(_WIN32)
#error "windows_support.h is for the Windows files only"
#endif

#include <windows.h>

#include <climits>
#include <string>
#include <string_view>
#include <utility>

namespace base {

// What a conversion does with input that is not valid text: put U+FFFD in its place (the
// system's default), or refuse the whole text.
enum class InvalidText { kReplace, kRefuse };

// UTF-8 to UTF-16 with MultiByteToWideChar. False, with `*out` empty and GetLastError()'s code
// in `*error_code` (when not null), when the text is refused or too long; empty text is empty.
inline bool Utf8ToUtf16(std::string_view text, InvalidText invalid, std::wstring* out,
                        DWORD* error_code = nullptr) {
  out->clear();
  if (text.empty()) return true;
  const DWORD flags = invalid == InvalidText::kRefuse ? MB_ERR_INVALID_CHARS : 0;
  const int length = text.size() <= INT_MAX ? static_cast<int>(text.size()) : -1;
  const int units =
      length < 0 ? 0 : MultiByteToWideChar(CP_UTF8, flags, text.data(), length, nullptr, 0);
  if (units > 0) {
    out->resize(static_cast<size_t>(units));
    if (MultiByteToWideChar(CP_UTF8, flags, text.data(), length, out->data(), units) == units) {
      return true;
    }
    out->clear();
  }
  if (error_code != nullptr) *error_code = length < 0 ? ERROR_INVALID_PARAMETER : GetLastError();
  return false;
}

// UTF-16 to UTF-8 with WideCharToMultiByte; as Utf8ToUtf16 the other way (a lone surrogate is
// what is invalid here).
inline bool Utf16ToUtf8(std::wstring_view text, InvalidText invalid, std::string* out,
                        DWORD* error_code = nullptr) {
  out->clear();
  if (text.empty()) return true;
  const DWORD flags = invalid == InvalidText::kRefuse ? WC_ERR_INVALID_CHARS : 0;
  const int length = text.size() <= INT_MAX ? static_cast<int>(text.size()) : -1;
  const int bytes = length < 0 ? 0
                               : WideCharToMultiByte(CP_UTF8, flags, text.data(), length, nullptr,
                                                     0, nullptr, nullptr);
  if (bytes > 0) {
    out->resize(static_cast<size_t>(bytes));
    if (WideCharToMultiByte(CP_UTF8, flags, text.data(), length, out->data(), bytes, nullptr,
                            nullptr) == bytes) {
      return true;
    }
    out->clear();
  }
  if (error_code != nullptr) *error_code = length < 0 ? ERROR_INVALID_PARAMETER : GetLastError();
  return false;
}

// UTF-8 to UTF-16, invalid input replaced; empty when even that fails.
inline std::wstring Utf16FromUtf8(std::string_view text) {
  std::wstring wide;
  Utf8ToUtf16(text, InvalidText::kReplace, &wide);
  return wide;
}

// UTF-16 to UTF-8, invalid input replaced; empty when even that fails.
inline std::string Utf8FromUtf16(std::wstring_view text) {
  std::string utf8;
  Utf16ToUtf8(text, InvalidText::kReplace, &utf8);
  return utf8;
}

// The module (executable or DLL) that the calling code was linked into: the instance that its
// window classes and windows belong to. The handle needs no closing.
inline HINSTANCE CurrentModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&CurrentModule), &module);
  return module;
}

// The system's own text for an error code of GetLastError, in UTF-8, without the line end it
// comes with; empty when the system has none. Some texts name what failed by a placeholder
// ("%1 is not a valid Win32 application."): each gets `subject`, the file or thing the failed
// call was about.
inline std::string SystemMessageText(DWORD code, std::string_view subject = "the file") {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = length > 0 ? Utf8FromUtf16(std::wstring_view(text, length)) : std::string();
  if (text != nullptr) LocalFree(text);
  while (!message.empty() &&
         (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
    message.pop_back();
  }
  // %1 to %99, each with an optional !format!, as FormatMessage would have filled them.
  std::string filled;
  for (size_t i = 0; i < message.size(); ++i) {
    if (message[i] != '%' || i + 1 >= message.size() || message[i + 1] < '1' ||
        message[i + 1] > '9') {
      filled += message[i];
      continue;
    }
    size_t end = i + 2;
    if (end < message.size() && message[end] >= '0' && message[end] <= '9') ++end;
    if (end < message.size() && message[end] == '!') {
      const size_t close = message.find('!', end + 1);
      if (close != std::string::npos) end = close + 1;
    }
    filled += subject;
    i = end - 1;
  }
  return filled;
}

// The system's text for an error code of GetLastError, without its full stop, with the code
// beside it; `subject` as for SystemMessageText.
inline std::string SystemErrorText(DWORD code = GetLastError(),
                                   std::string_view subject = "the file") {
  std::string message = SystemMessageText(code, subject);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  if (message.empty()) message = "system error";
  return message + " (code " + std::to_string(code) + ")";
}

// A library of the system, loaded from the system folder only: never a file of the same name
// that someone put beside the program or in the current folder. Null when it cannot be
// loaded; the caller frees it (FreeLibrary).
inline HMODULE LoadSystemLibrary(const wchar_t* name) {
  return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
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

}  // namespace base

#endif  // BASE_WINDOWS_SUPPORT_H_

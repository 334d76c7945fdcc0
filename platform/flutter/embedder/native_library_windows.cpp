#include <string>

#include "base/windows_support.h"
#include "platform/flutter/embedder/native_library.h"

namespace tarvel_engine {
namespace {

std::string SystemMessage(DWORD code) {
  wchar_t* text = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = "system error " + std::to_string(code);
  if (length != 0 && text != nullptr) {
    std::string utf8 = base::Utf8FromUtf16(std::wstring_view(text, length));
    while (!utf8.empty() && (utf8.back() == '\n' || utf8.back() == '\r' || utf8.back() == ' ')) {
      utf8.pop_back();
    }
    if (!utf8.empty()) message += ": " + utf8;
  }
  if (text != nullptr) LocalFree(text);
  return message;
}

}  // namespace

std::unique_ptr<NativeLibrary> NativeLibrary::Load(const std::filesystem::path& path,
                                                   std::string* error) {
  // The library's own dependencies are looked up beside it first, as for a plugin folder.
  HMODULE module = LoadLibraryExW(
      path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  if (module == nullptr) module = LoadLibraryW(path.c_str());
  if (module == nullptr) {
    if (error != nullptr) *error = SystemMessage(GetLastError());
    return nullptr;
  }
  return std::unique_ptr<NativeLibrary>(new NativeLibrary(module));
}

NativeLibrary::~NativeLibrary() { FreeLibrary(static_cast<HMODULE>(handle_)); }

void* NativeLibrary::Symbol(const char* name) const {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

}  // namespace tarvel_engine

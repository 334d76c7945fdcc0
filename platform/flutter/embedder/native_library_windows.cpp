/*
 * Loads a DLL in up to two attempts, reports a failure as text through error, and frees the module
 * when the object goes.
 */
#include <string>

#include "base/windows_support.h"
#include "platform/flutter/embedder/native_library.h"

namespace tarvel_engine {
namespace {

std::string SystemMessage(DWORD code, const std::filesystem::path& path) {
  std::string message = "system error " + std::to_string(code);
  const std::string text = base::SystemMessageText(code, base::Utf8FromUtf16(path.native()));
  // A code for which no text is found still gives, for example, "system error 126".
  if (!text.empty()) message += ": " + text;
  return message;
}

}  // namespace

std::unique_ptr<NativeLibrary> NativeLibrary::Load(const std::filesystem::path& path,
                                                   std::string* error) {
  // The library's own dependencies are looked up beside it first, as for a plugin folder.
  HMODULE module = LoadLibraryExW(
      path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  // The search flags above need a full path; this second try uses the system's usual search order,
  // so a relative one can still load.
  if (module == nullptr) module = LoadLibraryW(path.c_str());
  if (module == nullptr) {
    // The code is that of the second attempt, read before SystemMessage makes calls that could
    // replace it.
    if (error != nullptr) *error = SystemMessage(GetLastError(), path);
    return nullptr;
  }
  return std::unique_ptr<NativeLibrary>(new NativeLibrary(module));
}

NativeLibrary::~NativeLibrary() { FreeLibrary(static_cast<HMODULE>(handle_)); }

void* NativeLibrary::Symbol(const char* name) const {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

}  // namespace tarvel_engine

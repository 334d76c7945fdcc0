#ifndef PLATFORM_FLUTTER_EMBEDDER_NATIVE_LIBRARY_H_
#define PLATFORM_FLUTTER_EMBEDDER_NATIVE_LIBRARY_H_

#include <filesystem>
#include <memory>
#include <string>

namespace tarvel_engine {

// One loaded shared library (a DLL on Windows), unloaded when the object goes. Owned by whoever
// loaded it; any thread.
//
// Errors: Load returns null with the system's reason in `error`; Symbol returns null.
class NativeLibrary {
 public:
  [[nodiscard]] static std::unique_ptr<NativeLibrary> Load(const std::filesystem::path& path,
                                                           std::string* error);
  ~NativeLibrary();

  NativeLibrary(const NativeLibrary&) = delete;
  NativeLibrary& operator=(const NativeLibrary&) = delete;

  // The address of the exported function `name`, or null.
  [[nodiscard]] void* Symbol(const char* name) const;

 private:
  explicit NativeLibrary(void* handle) : handle_(handle) {}

  void* handle_;  // HMODULE on Windows, the dlopen handle elsewhere.
};

}  // namespace tarvel_engine

#endif  // PLATFORM_FLUTTER_EMBEDDER_NATIVE_LIBRARY_H_

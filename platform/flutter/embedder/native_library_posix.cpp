#include <dlfcn.h>

#include "platform/flutter/embedder/native_library.h"

namespace tarvel_engine {

std::unique_ptr<NativeLibrary> NativeLibrary::Load(const std::filesystem::path& path,
                                                   std::string* error) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // The error text is per thread in glibc; libraries are loaded on the platform thread only.
    const char* reason = dlerror();  // NOLINT(concurrency-mt-unsafe)
    if (error != nullptr) *error = reason != nullptr ? reason : "cannot be loaded";
    return nullptr;
  }
  return std::unique_ptr<NativeLibrary>(new NativeLibrary(handle));
}

NativeLibrary::~NativeLibrary() { dlclose(handle_); }

void* NativeLibrary::Symbol(const char* name) const { return dlsym(handle_, name); }

}  // namespace tarvel_engine

/*
 * Keeps one lazily created table of library versions and the user-agent text derived from it, both
 * guarded by the registry mutex. The public functions take the lock, get the table through
 * Registry() and work on it; writers store versions first and rebuild the text afterwards, while
 * readers return copies. The lock must be recursive, because registering the built-in entries
 * calls another locking function while holding it. Deleting the table drops the entries, the text
 * and the built-ins flag together.
 */
#include "firebase/core/library_registry.h"

#include <cstring>

#include "firebase/core/log.h"
#include "firebase/core/registry_mutex.h"
#include "firebase/support/mutex.h"

namespace firebase {
namespace {

struct BuiltinLibrary {
  const char* library;
  const char* version;
};

// The runtime describes itself with these entries, registered in this order.
const BuiltinLibrary kBuiltinLibraries[] = {
    {"fire-cpp", "13.11.0"},
    {"fire-cpp-os", "windows"},
    {"fire-cpp-arch", "x86_64"},
    {"fire-cpp-stl", "MD"},
    {"fire-cpp-buildsrc", "github_action_built"},
};

// Outer SDKs, most specific first.
const char* const kOuterSdks[] = {"rora-reded", "fire-mono", "fire-cpp"};

LibraryRegistry* g_library_registry GUARDED_BY(RegistryMutex()) = nullptr;

LibraryRegistry& Registry() REQUIRES(RegistryMutex()) {
  if (g_library_registry == nullptr) g_library_registry = new LibraryRegistry();
  return *g_library_registry;
}

}  // namespace

// An unchanged non-empty version returns false, which spares the caller a rebuild. An empty stored
// version skips both the comparison and the warning, so a name registered without a version can be
// completed quietly.
bool LibraryRegistry::SetLibraryVersion(const std::string& library, const std::string& version) {
  auto it = libraries_.find(library);
  if (it != libraries_.end() && !it->second.empty()) {
    if (it->second == version) return false;
    LogWarning(
        "Library %s is already registered with version %s. This will be overridden "
        "with version %s.",
        library.c_str(), it->second.c_str(), version.c_str());
  }
  libraries_[library] = version;
  return true;
}

void LibraryRegistry::UpdateUserAgent() {
  user_agent_.clear();
  for (const auto& entry : libraries_) {
    user_agent_ += entry.first;
    user_agent_ += '/';
    user_agent_ += entry.second;
    user_agent_ += ' ';
  }
  // Removes the blank after the last entry; the check matters because pop_back on an empty string
  // is undefined.
  if (!user_agent_.empty()) user_agent_.pop_back();
}

void RegisterLibrary(const char* library, const char* version, void* /*platform_context*/) {
  MutexLock lock(RegistryMutex());
  LibraryRegistry& registry = Registry();
  if (registry.SetLibraryVersion(library, version)) registry.UpdateUserAgent();
}

void RegisterBuiltinLibraries(void* platform_context) {
  MutexLock lock(RegistryMutex());
  // Tests the pointer directly rather than through Registry(), which would create the table just
  // to read its flag.
  if (g_library_registry != nullptr && g_library_registry->builtins_registered()) return;
  LibraryRegistry& registry = Registry();
  for (const BuiltinLibrary& builtin : kBuiltinLibraries) {
    RegisterLibrary(builtin.library, builtin.version, platform_context);
  }
  registry.set_builtins_registered(true);
}

std::string GetUserAgent() {
  // A copy made under the lock: the text is rebuilt (and the registry deleted) on other
  // threads, so a pointer into it could dangle before the caller had copied it.
  MutexLock lock(RegistryMutex());
  return Registry().user_agent();
}

std::string GetLibraryVersion(const char* library) {
  MutexLock lock(RegistryMutex());
  const auto& libraries = Registry().libraries();
  auto it = libraries.find(library);
  return it != libraries.end() ? it->second : std::string();
}

// Splits at blanks, so repeated blanks give empty tokens, which are skipped. "a/1/rc" yields
// library "a" with version "1/rc", and "a" yields an empty version. `text` must not be null.
void RegisterLibrariesFromText(const char* text) {
  MutexLock lock(RegistryMutex());
  LibraryRegistry& registry = Registry();
  bool changed = false;
  const char* position = text;
  while (*position != '\0') {
    const char* end = std::strchr(position, ' ');
    if (end == nullptr) end = position + std::strlen(position);
    std::string token(position, end);
    if (!token.empty()) {
      std::string::size_type slash = token.find('/');
      std::string library = token.substr(0, slash);
      std::string version = slash == std::string::npos ? std::string() : token.substr(slash + 1);
      if (registry.SetLibraryVersion(library, version)) changed = true;
    }
    // Steps past a blank but stays on the final zero byte, which ends the loop.
    position = *end == ' ' ? end + 1 : end;
  }
  if (changed) registry.UpdateUserAgent();
}

void FindOuterSdk(std::string* library, std::string* version) {
  library->clear();
  version->clear();
  MutexLock lock(RegistryMutex());
  const auto& libraries = Registry().libraries();
  for (const char* sdk : kOuterSdks) {
    auto it = libraries.find(sdk);
    // An SDK registered without a version is passed over, so a less specific one can still be
    // found.
    if (it != libraries.end() && !it->second.empty()) {
      *library = it->first;
      *version = it->second;
      return;
    }
  }
}

void DeleteLibraryRegistry() {
  MutexLock lock(RegistryMutex());
  delete g_library_registry;
  // Must be reset, or Registry() would hand out the deleted object instead of starting a new one.
  g_library_registry = nullptr;
}

}  // namespace firebase

#ifndef FIREBASE_CORE_LIBRARY_REGISTRY_H_
#define FIREBASE_CORE_LIBRARY_REGISTRY_H_

// Errors: nothing here throws for a reportable condition: failures return null, false or empty
// text and write a log line; internal checks log at the Assert level.

#include <map>
#include <string>

namespace firebase {

// The process-wide table of the libraries that make up the running client, each with a
// version, and the user-agent text derived from it ("name/version" pieces, blank-separated,
// in ascending name order). One instance per process, reached only through the functions
// below under the registry mutex (registry_mutex.h); created on first use and deleted by the
// app registry when its last app goes (`DeleteLibraryRegistry`).
class LibraryRegistry {
 public:
  // Stores `version` under `library`; returns whether anything changed. Replacing a
  // different non-empty version logs a Warning.
  bool SetLibraryVersion(const std::string& library, const std::string& version);
  // Composes `user_agent` again from `libraries`.
  void UpdateUserAgent();

  const std::map<std::string, std::string>& libraries() const { return libraries_; }
  const std::string& user_agent() const { return user_agent_; }
  bool builtins_registered() const { return builtins_registered_; }
  void set_builtins_registered(bool registered) { builtins_registered_ = registered; }

 private:
  std::map<std::string, std::string> libraries_;
  std::string user_agent_;
  bool builtins_registered_ = false;
};

// Records `version` for `library` and updates the user agent when that changed something.
// `platform_context` is an opaque platform pointer, unused on this platform.
void RegisterLibrary(const char* library, const char* version, void* platform_context);

// Registers the runtime's own entries (fire-cpp, fire-cpp-os, ...) once per life of the
// registry; later calls do nothing until the registry has been deleted.
void RegisterBuiltinLibraries(void* platform_context);

// A copy of the current user-agent text; empty while nothing is registered.
std::string GetUserAgent();

// The version registered for `library`, or empty text.
std::string GetLibraryVersion(const char* library);

// Registers every "name/version" token of a blank-separated text (the part after the first
// "/" is the version) and updates the user agent once at the end.
void RegisterLibrariesFromText(const char* text);

// Finds the outermost SDK that wraps this runtime: the first of "rora-reded", "fire-mono"
// and "fire-cpp" registered with a non-empty version. Both outputs are empty when none is.
void FindOuterSdk(std::string* library, std::string* version);

// Deletes the registry and with it every entry; the next call of any function above starts
// a new, empty one. Called by the app registry when its last app is removed.
void DeleteLibraryRegistry();

}  // namespace firebase

#endif  // FIREBASE_CORE_LIBRARY_REGISTRY_H_

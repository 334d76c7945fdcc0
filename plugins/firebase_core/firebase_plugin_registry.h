#ifndef PLUGINS_FIREBASE_CORE_FIREBASE_PLUGIN_REGISTRY_H_
#define PLUGINS_FIREBASE_CORE_FIREBASE_PLUGIN_REGISTRY_H_

// Errors: every message gets exactly one reply; exceptions become error envelopes.

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/thread_checker.h"
#include "plugins/firebase_core/flutter_firebase_plugin.h"

namespace base {
template <typename T>
class NoDestructor;
}  // namespace base

namespace firebase_core_windows {

// The other Firebase plugins that have announced themselves, by name. One per process, created
// on first use (also before the Core plugin itself registers) and never destroyed: plugins of
// other modules announce themselves at any time during start-up.
//
// Holds plain pointers it never frees. It has no lock: announcements and the Core plugin's
// operations all run on the platform thread, the thread that first asked for the registry,
// which debug builds check at every call. Iteration order is the hash map's own.
class FirebasePluginRegistry {
 public:
  static FirebasePluginRegistry& GetInstance();

  FirebasePluginRegistry(const FirebasePluginRegistry&) = delete;
  FirebasePluginRegistry& operator=(const FirebasePluginRegistry&) = delete;

  // Stores `plugin` under `name`, replacing the plugin stored there before.
  void Register(const std::string& name, FlutterFirebasePlugin* plugin);

  // The entries as they are now, in the registry's order. A copy: a plugin called while the
  // caller walks it may announce another one.
  std::vector<std::pair<std::string, FlutterFirebasePlugin*>> Entries() const;

  // Drops the entry of `name`. Announcements are meant to last for the process; this lets
  // tests leave the registry as they found it.
  void RemoveForTesting(const std::string& name);

 private:
  friend class base::NoDestructor<FirebasePluginRegistry>;
  FirebasePluginRegistry() = default;

  base::ThreadChecker platform_thread_;  // plugins_ is used on the platform thread only.
  std::unordered_map<std::string, FlutterFirebasePlugin*> plugins_;
};

}  // namespace firebase_core_windows

#endif  // PLUGINS_FIREBASE_CORE_FIREBASE_PLUGIN_REGISTRY_H_

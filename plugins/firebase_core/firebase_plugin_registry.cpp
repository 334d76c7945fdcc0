/*
 * Keeps a name-to-pointer map behind one process-wide instance; every read or change of the map
 * passes the thread check first, and callers get a snapshot, never the live map.
 */
#include "plugins/firebase_core/firebase_plugin_registry.h"

#include "base/no_destructor.h"

namespace firebase_core_windows {

FirebasePluginRegistry& FirebasePluginRegistry::GetInstance() {
  static base::NoDestructor<FirebasePluginRegistry> instance;
  return *instance;
}

void FirebasePluginRegistry::Register(const std::string& name, FlutterFirebasePlugin* plugin) {
  platform_thread_.Check();
  plugins_[name] = plugin;
}

std::vector<std::pair<std::string, FlutterFirebasePlugin*>> FirebasePluginRegistry::Entries()
    const {
  platform_thread_.Check();
  return {plugins_.begin(), plugins_.end()};
}

void FirebasePluginRegistry::RemoveForTesting(const std::string& name) {
  platform_thread_.Check();
  // Erasing a name that is not stored does nothing.
  plugins_.erase(name);
}

}  // namespace firebase_core_windows

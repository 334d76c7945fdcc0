#include "platform/flutter/client_wrapper/plugin_registrar_manager.h"

#include <utility>

#include "base/no_destructor.h"

namespace flutter {

PluginRegistrarManager& PluginRegistrarManager::GetInstance() {
  // Never destroyed: an engine may end (and destroy registrars) during static teardown.
  static base::NoDestructor<PluginRegistrarManager> instance;
  return *instance;
}

PluginRegistrarWindows* PluginRegistrarManager::GetRegistrar(
    FlutterDesktopPluginRegistrarRef registrar) {
  if (registrar == nullptr) return nullptr;
  base::AutoLock lock(mutex_);
  std::unique_ptr<PluginRegistrarWindows>& wrapper = registrars_[registrar];
  if (!wrapper) {
    wrapper = std::make_unique<PluginRegistrarWindows>(registrar);
    FlutterDesktopPluginRegistrarSetDestructionHandler(registrar, &OnRegistrarDestroyed);
  }
  return wrapper.get();
}

void PluginRegistrarManager::OnRegistrarDestroyed(FlutterDesktopPluginRegistrarRef registrar) {
  PluginRegistrarManager& manager = GetInstance();
  std::unique_ptr<PluginRegistrarWindows> wrapper;
  {
    base::AutoLock lock(manager.mutex_);
    auto found = manager.registrars_.find(registrar);
    if (found == manager.registrars_.end()) return;
    wrapper = std::move(found->second);
    manager.registrars_.erase(found);
  }
  // Destroyed outside the lock: plugin destructors may ask for registrars themselves.
}

}  // namespace flutter

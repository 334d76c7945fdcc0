/*
 * Holds one messenger and a list of plugin registrars, and takes both down in a fixed order.
 * GetRegistrar and the destructor share registrars_ and shutting_down_ under one mutex; once the
 * flag is set, no registrar is added.
 */
#include "platform/flutter/engine/desktop_engine.h"

#include <utility>

FlutterDesktopEngine::FlutterDesktopEngine() : messenger_(new FlutterDesktopMessenger()) {}

FlutterDesktopEngine::~FlutterDesktopEngine() {
  messenger_->StopDelivering();
  std::vector<std::unique_ptr<FlutterDesktopPluginRegistrar>> registrars;
  {
    // Handlers run after this block with the mutex free, so one that calls GetRegistrar gets null
    // instead of deadlocking on a non-recursive mutex.
    std::lock_guard<std::mutex> lock(registrars_mutex_);
    shutting_down_ = true;
    registrars.swap(registrars_);
  }
  // Last created goes first, as members of an object are destroyed.
  for (auto it = registrars.rbegin(); it != registrars.rend(); ++it) {
    if ((*it)->destruction_handler != nullptr) (*it)->destruction_handler(it->get());
  }
  messenger_->ShutDown();
  messenger_->Release();
}

FlutterDesktopPluginRegistrar* FlutterDesktopEngine::GetRegistrar(const std::string& plugin_name) {
  std::lock_guard<std::mutex> lock(registrars_mutex_);
  if (shutting_down_) return nullptr;
  for (const auto& registrar : registrars_) {
    if (registrar->plugin_name == plugin_name) return registrar.get();
  }
  registrars_.push_back(std::make_unique<FlutterDesktopPluginRegistrar>(
      FlutterDesktopPluginRegistrar{this, plugin_name, nullptr}));
  return registrars_.back().get();
}

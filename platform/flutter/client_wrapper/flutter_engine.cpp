/*
 * Wraps the engine's C interface in an object that holds the engine handle and its messenger. The
 * constructor flattens a project into the C property record and creates the messenger only if the
 * engine came up. Methods that call into the engine test the handle first, so after a failed
 * creation or a shutdown they do nothing or return null.
 */
#include "platform/flutter/client_wrapper/flutter_engine.h"

#include <utility>
#include <vector>

namespace flutter {

FlutterEngine::FlutterEngine(const EngineProject& project) {
  // Holds pointers into the project's own strings, so the project must stay unchanged until the
  // create call returns.
  std::vector<const char*> arguments;
  for (const std::string& argument : project.dart_entrypoint_arguments()) {
    arguments.push_back(argument.c_str());
  }
  FlutterDesktopEngineProperties properties = {};
  properties.assets_path = project.assets_path().c_str();
  properties.icu_data_path = project.icu_data_path().c_str();
  properties.aot_library_path = project.aot_library_path().c_str();
  properties.dart_entrypoint = project.dart_entrypoint().c_str();
  properties.dart_entrypoint_argc = static_cast<int>(arguments.size());
  properties.dart_entrypoint_argv = arguments.empty() ? nullptr : arguments.data();
  for (size_t i = 0; i < project.engine_settings().size(); ++i) {
    properties.engine_settings[i] = project.engine_settings()[i];
  }
  engine_ = FlutterDesktopEngineCreate(&properties);
  if (engine_ != nullptr) {
    messenger_ = std::make_unique<BinaryMessengerImpl>(FlutterDesktopEngineGetMessenger(engine_));
  }
}

FlutterEngine::~FlutterEngine() { ShutDown(); }

FlutterDesktopPluginRegistrarRef FlutterEngine::GetRegistrarForPlugin(
    const std::string& plugin_name) {
  if (engine_ == nullptr) return nullptr;
  return FlutterDesktopEngineGetPluginRegistrar(engine_, plugin_name.c_str());
}

void FlutterEngine::ShutDown() {
  if (engine_ == nullptr) return;
  // After RelinquishEngine the view controller ends the engine; destroying it here too would end
  // it twice.
  if (owns_engine_) FlutterDesktopEngineDestroy(engine_);
  engine_ = nullptr;
  // Only now: the engine delivered to the handlers kept here until it ended.
  messenger_.reset();
}

void FlutterEngine::ReloadSystemFonts() {
  if (engine_ != nullptr) FlutterDesktopEngineReloadSystemFonts(engine_);
}

void FlutterEngine::SetNextFrameCallback(std::function<void()> callback) {
  if (engine_ == nullptr) return;
  next_frame_callback_ = std::move(callback);
  if (next_frame_callback_) {
    // The C side keeps the address of this object as user data, which is why a static function
    // receives it.
    FlutterDesktopEngineSetNextFrameCallback(engine_, &FlutterEngine::OnNextFrame, this);
  } else {
    FlutterDesktopEngineSetNextFrameCallback(engine_, nullptr, nullptr);
  }
}

void FlutterEngine::OnNextFrame(void* user_data) {
  auto* engine = static_cast<FlutterEngine*>(user_data);
  // Moved out first: the callback may set the next one.
  std::function<void()> callback = std::move(engine->next_frame_callback_);
  // A moved-from std::function has an unspecified state, so it is emptied explicitly before the
  // callback can store a new one.
  engine->next_frame_callback_ = nullptr;
  if (callback) callback();
}

FlutterDesktopEngineRef FlutterEngine::RelinquishEngine() {
  // Only the duty to destroy moves; the handle stays, so the messenger and registrars remain
  // usable.
  owns_engine_ = false;
  return engine_;
}

}  // namespace flutter

/*
 * Runs the real registration against an engine through a registry that notes each requested name
 * before forwarding the request, then compares the noted names with the expected list.
 */
#include "runner/plugin_registrant.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/flutter/client_wrapper/flutter_engine.h"
#include "platform/flutter/client_wrapper/flutter_project.h"

namespace {

// The engine's registry, with a record of what was asked of it.
class RecordingRegistry : public flutter::PluginRegistry {
 public:
  explicit RecordingRegistry(flutter::FlutterEngine* engine) : engine_(engine) {}

  FlutterDesktopPluginRegistrarRef GetRegistrarForPlugin(const std::string& name) override {
    names.push_back(name);
    // Forwarded because the plugins' own registration functions run here and are given this
    // registrar.
    return engine_->GetRegistrarForPlugin(name);
  }

  // In order of request with repeats kept, so a plugin asked for twice gives nine names instead of
  // eight and fails the comparison.
  std::vector<std::string> names;

 private:
  // Not owned; must outlive this object.
  flutter::FlutterEngine* engine_;
};

TEST(PluginRegistrantTest, AsksForEachRegistrarOnceInTableOrder) {
  flutter::FlutterEngine engine(flutter::EngineProject(L"data"));
  RecordingRegistry registry(&engine);
  RegisterAllPlugins(&registry);
  EXPECT_EQ(registry.names,
            (std::vector<std::string>{"AppLinksPluginCApi", "ConnectivityPlusWindowsPlugin",
                                      "DesktopWebviewWindowPlugin", "FileSelectorWindows",
                                      "FirebaseCorePluginCApi", "LocalAuthPlugin",
                                      "UrlLauncherWindows", "WindowToFrontPlugin"}));
}

}  // namespace

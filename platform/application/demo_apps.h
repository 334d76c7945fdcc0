#ifndef PLATFORM_APPLICATION_DEMO_APPS_H_
#define PLATFORM_APPLICATION_DEMO_APPS_H_

// Errors: nothing throws; a list that cannot be read gives false with the reason in `error`.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tarvel_application {

// One Firebase app that the application initialises at start: its name and its options by
// wire field name ("api_key", "app_id", "messaging_sender_id", "project_id", "database_url",
// "storage_bucket", ...). Plain value.
struct DemoApp {
  std::string name;
  std::map<std::string, std::string> options;
};

// The file in the assets folder that lists them:
//   {"apps": [{"name": "...", "options": {"api_key": "...", ...}}, ...]}
inline constexpr char kDemoAppsFileName[] = "firebase_apps.json";

// Reads the apps from the JSON text `json`. Entries without a text "name" are skipped, as are
// option values that are not texts. Returns false with the reason in `error` when the text is
// not JSON or has no "apps" list. Any thread.
[[nodiscard]] bool ParseDemoApps(const std::string& json, std::vector<DemoApp>* apps,
                                 std::string* error);

// Reads kDemoAppsFileName from `assets_folder`; the same errors, and "cannot be read".
[[nodiscard]] bool ReadDemoApps(const std::filesystem::path& assets_folder,
                                std::vector<DemoApp>* apps, std::string* error);

}  // namespace tarvel_application

#endif  // PLATFORM_APPLICATION_DEMO_APPS_H_

#ifndef PLATFORM_FLUTTER_CLIENT_WRAPPER_FLUTTER_PROJECT_H_
#define PLATFORM_FLUTTER_CLIENT_WRAPPER_FLUTTER_PROJECT_H_

// Errors: decoders distrust their input (nesting limit, sizes checked before allocating) and
// fail softly; a handler that throws is contained at the messenger.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The file is named for what the record describes, the Flutter project's build output (the
// data folder that `flutter build` lays out beside the executable), rather than for the class,
// which is named for its one user, the engine.

namespace flutter {

// What the engine is started with: where the application's compiled assets are, which Dart
// entrypoint to run and with which arguments. A plain value, copied by whoever starts an
// engine.
class EngineProject {
 public:
  // The assets in the folder `path`: "flutter_assets", "icudtl.dat" and "app.so". Paths are
  // passed to the engine as they are; a relative one is resolved by the engine.
  explicit EngineProject(const std::wstring& path);

  const std::wstring& assets_path() const { return assets_path_; }
  const std::wstring& icu_data_path() const { return icu_data_path_; }
  const std::wstring& aot_library_path() const { return aot_library_path_; }

  // Empty: the default entrypoint.
  const std::string& dart_entrypoint() const { return dart_entrypoint_; }
  void set_dart_entrypoint(const std::string& entrypoint) { dart_entrypoint_ = entrypoint; }

  // UTF-8.
  const std::vector<std::string>& dart_entrypoint_arguments() const {
    return dart_entrypoint_arguments_;
  }
  void set_dart_entrypoint_arguments(std::vector<std::string> arguments) {
    dart_entrypoint_arguments_ = std::move(arguments);
  }

  // Engine settings; zero in this system.
  const std::array<int32_t, 4>& engine_settings() const { return engine_settings_; }

 private:
  std::wstring assets_path_;
  std::wstring icu_data_path_;
  std::wstring aot_library_path_;
  std::string dart_entrypoint_;
  std::vector<std::string> dart_entrypoint_arguments_;
  std::array<int32_t, 4> engine_settings_{};
};

}  // namespace flutter

#endif  // PLATFORM_FLUTTER_CLIENT_WRAPPER_FLUTTER_PROJECT_H_

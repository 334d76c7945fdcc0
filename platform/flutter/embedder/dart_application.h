#ifndef PLATFORM_FLUTTER_EMBEDDER_DART_APPLICATION_H_
#define PLATFORM_FLUTTER_EMBEDDER_DART_APPLICATION_H_

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/flutter/embedder/application_abi.h"
#include "platform/flutter/embedder/native_library.h"

struct FlutterDesktopEngine;

namespace tarvel_engine {

// The compiled application that an engine runs: the library "app.so" of the data folder,
// entered through the functions of application_abi.h. It talks to the host over the engine's
// messenger and tells the view what to show. Owned by the engine; platform thread only,
// except that replies to its messages may arrive on any thread (they are handed to the
// platform thread before the application sees them).
//
// Errors: Load and Start return null/false with the reason in `error`.
class DartApplication {
 public:
  // Loads the library and finds its functions; runs nothing yet.
  [[nodiscard]] static std::unique_ptr<DartApplication> Load(const std::filesystem::path& library,
                                                             std::string* error);
  // Stops the application if it still runs, then unloads the library.
  ~DartApplication();

  DartApplication(const DartApplication&) = delete;
  DartApplication& operator=(const DartApplication&) = delete;

  // Runs the application's start function for `engine`.
  [[nodiscard]] bool Start(FlutterDesktopEngine* engine, const std::string& entrypoint,
                           const std::vector<std::string>& arguments,
                           const std::filesystem::path& assets_path, std::string* error);

  // Ends the application: after this nothing of it is called again. Later calls do nothing.
  void Stop();

 private:
  DartApplication(std::unique_ptr<NativeLibrary> library, TarvelApplicationStartFunction start,
                  TarvelApplicationStopFunction stop);

  static void SendMessage(void* engine_data, const char* channel, const uint8_t* message,
                          size_t message_size, TarvelDartSideReplyCallback reply, void* user_data);
  static void SetContent(void* engine_data, const char* title, const char* const* lines,
                         size_t line_count);
  static void OnReply(const uint8_t* reply, size_t reply_size, bool answered, void* user_data);

  std::unique_ptr<NativeLibrary> library_;
  TarvelApplicationStartFunction start_;
  TarvelApplicationStopFunction stop_;
  FlutterDesktopEngine* engine_ = nullptr;
  void* instance_ = nullptr;
  // Whether the application still runs; shared with posted tasks and reply relays, which may
  // outlive the application's instance.
  std::shared_ptr<bool> running_ = std::make_shared<bool>(true);
};

}  // namespace tarvel_engine

#endif  // PLATFORM_FLUTTER_EMBEDDER_DART_APPLICATION_H_

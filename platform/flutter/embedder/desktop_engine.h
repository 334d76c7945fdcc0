#ifndef PLATFORM_FLUTTER_EMBEDDER_DESKTOP_ENGINE_H_
#define PLATFORM_FLUTTER_EMBEDDER_DESKTOP_ENGINE_H_

// Errors: input from outside is distrusted and fails softly; a handler that throws is
// contained at the messenger.

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/lock.h"
#include "platform/flutter/embedder/dart_application.h"
#include "platform/flutter/embedder/dart_side.h"
#include "platform/flutter/embedder/desktop_messenger.h"
#include "platform/flutter/embedder/flutter_windows.h"
#include "platform/flutter/embedder/task_runner.h"
#include "platform/flutter/embedder/transcript.h"
#include "platform/flutter/embedder/view_host.h"

// A delegate for the messages of the view's top-level window (Windows only; elsewhere the type
// exists so that the engine's layout is the same).
#if defined(_WIN32)
using TarvelWindowProcCallback = FlutterDesktopWindowProcCallback;
#else
using TarvelWindowProcCallback = void (*)();
#endif

// A plugin's handle on the engine, one per plugin name. Owned by the engine.
struct FlutterDesktopPluginRegistrar {
  FlutterDesktopEngine* engine;
  std::string plugin_name;
  FlutterDesktopOnPluginRegistrarDestroyed destruction_handler = nullptr;
};

// The in-process engine behind the C interface: its messenger and plugin registrars, and once a
// view controller has started it, the application from the data folder, the platform thread's
// task queue, the view it draws into and the next-frame callback. Created and destroyed by
// FlutterDesktopEngineCreate / FlutterDesktopEngineDestroy, or owned by a view controller.
// The messenger and registrars may be used from any thread; everything else belongs to the
// platform thread.
struct FlutterDesktopEngine final : public tarvel_engine::ViewHost {
 public:
  // What the application asked the view to show.
  using Content = tarvel_engine::ViewContent;

  explicit FlutterDesktopEngine(const FlutterDesktopEngineProperties& properties);
  // Ends the application, tears down the registrars (plugins go while the messenger is still
  // available to them), then shuts the messenger down.
  ~FlutterDesktopEngine();

  FlutterDesktopEngine(const FlutterDesktopEngine&) = delete;
  FlutterDesktopEngine& operator=(const FlutterDesktopEngine&) = delete;

  FlutterDesktopMessenger* messenger() const { return messenger_; }

  // Null once shutdown has begun: a registrar created then would never be torn down.
  FlutterDesktopPluginRegistrar* GetRegistrar(const std::string& plugin_name);

  // Starting, in three steps around the view's creation: check the assets and load the
  // application (the calling thread becomes the platform thread), then attach the view, then
  // run the application. False with the reason in `error` when a step fails.
  [[nodiscard]] bool Prepare(std::string* error);
  void AttachView(FlutterDesktopView* view, std::function<void()> content_changed) override;
  [[nodiscard]] bool StartApplication(std::string* error);

  void DetachView(FlutterDesktopView* view) override;
  FlutterDesktopView* view() const { return view_; }
  // Onto the task runner; dropped before Prepare.
  void PostTask(std::function<void()> task) override;
  // Null until Prepare.
  tarvel_engine::TaskRunner* task_runner() const { return task_runner_.get(); }

  // Sends a message of the Dart side to the host's handler on the calling thread, recording it
  // and its reply in the transcript.
  void SendFromDart(const char* channel, const uint8_t* message, size_t message_size,
                    TarvelDartSideReplyCallback reply, void* user_data);

  const Content& content() const override { return content_; }
  void SetContent(Content content);

  void ReloadSystemFonts();
  int font_reload_count() const { return font_reloads_.load(); }

  void SetNextFrameCallback(FlutterDesktopNextFrameCallback callback, void* user_data);
  // Called by the view after each presented frame.
  void OnFramePresented(uint64_t frame_number) override;

  // Top-level window delegates of the registrars.
  void AddWindowProcDelegate(FlutterDesktopPluginRegistrar* registrar,
                             TarvelWindowProcCallback callback, void* user_data);
  void RemoveWindowProcDelegate(FlutterDesktopPluginRegistrar* registrar,
                                TarvelWindowProcCallback callback);
  struct WindowProcDelegate {
    FlutterDesktopPluginRegistrar* registrar;
    TarvelWindowProcCallback callback;
    void* user_data;
  };
  std::vector<WindowProcDelegate> WindowProcDelegates();

 private:
  // The paths as given, and as found from the executable's folder.
  std::wstring assets_path_;
  std::wstring icu_data_path_;
  std::wstring aot_library_path_;
  std::filesystem::path resolved_assets_path_;
  std::string entrypoint_;
  std::vector<std::string> arguments_;

  tarvel_engine::Transcript transcript_;
  FlutterDesktopMessenger* messenger_;  // One reference, released by the destructor.
  base::Lock registrars_mutex_;
  bool shutting_down_ GUARDED_BY(registrars_mutex_) = false;
  // Creation order.
  std::vector<std::unique_ptr<FlutterDesktopPluginRegistrar>> registrars_
      GUARDED_BY(registrars_mutex_);
  std::vector<WindowProcDelegate> window_proc_delegates_ GUARDED_BY(registrars_mutex_);

  std::unique_ptr<tarvel_engine::TaskRunner> task_runner_;
  std::unique_ptr<tarvel_engine::DartApplication> application_;
  FlutterDesktopView* view_ = nullptr;
  std::function<void()> content_changed_;  // The view's, while it is attached.
  Content content_;
  std::atomic<int> font_reloads_{0};
  FlutterDesktopNextFrameCallback next_frame_callback_ = nullptr;
  void* next_frame_user_data_ = nullptr;
};

#endif  // PLATFORM_FLUTTER_EMBEDDER_DESKTOP_ENGINE_H_

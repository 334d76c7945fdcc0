/*
 * Takes an engine through its life: the constructor copies the host's properties, Prepare turns
 * the paths into a loaded library and a task queue, StartApplication runs that library, and the
 * destructor takes it all down in a fixed order. In between, messages from the application go
 * through the messenger to the host's handlers, with a wrapper around the reply when a transcript
 * is being recorded. Content flows the other way round the view: it is stored here, the view is
 * notified, and each presented frame comes back to be transcribed and to release a waiting
 * callback. Registrars and window delegates share one lock and one shutdown flag; the remaining
 * state has no lock here and relies on the platform thread.
 */
#include "platform/flutter/embedder/desktop_engine.h"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <utility>

#include "platform/flutter/embedder/engine_environment.h"

namespace {

// A null path becomes an empty one, which Prepare later reports as missing.
std::wstring CopyOf(const wchar_t* text) {
  return text != nullptr ? std::wstring(text) : std::wstring();
}

std::string Quoted(const std::filesystem::path& path) {
  return "\"" + tarvel_engine::PathToUtf8(path) + "\"";
}

// One message of the Dart side on its way, so that its reply lands in the transcript.
struct TranscribedReply {
  // Not owned. It points into the engine, whose destructor settles every waiting reply through
  // ShutDown while the transcript still exists.
  tarvel_engine::Transcript* transcript;
  uint64_t number;
  std::string channel;
  TarvelDartSideReplyCallback reply;
  void* user_data;

  static void OnReply(const uint8_t* reply, size_t reply_size, bool answered, void* data) {
    // Takes the object back from the raw pointer and frees it on return. This relies on the
    // messenger calling each reply exactly once.
    std::unique_ptr<TranscribedReply> self(static_cast<TranscribedReply*>(data));
    self->transcript->Reply(self->number, self->channel, reply, reply_size, answered);
    self->reply(reply, reply_size, answered, self->user_data);
  }
};

// Why `path`, which should be the `what` (a folder when `folder`, else a file), cannot be used,
// naming the first folder on its way that is missing or cannot be read; empty when it can be.
std::string Unusable(const std::filesystem::path& path, const std::string& what, bool folder) {
  namespace fs = std::filesystem;
  // Walks the path from the top so that the message can name the exact spot. For /data/app/assets
  // it checks /data, then /data/app, then the whole path, and only the last counts as the target
  // itself.
  std::error_code code;
  fs::path prefix, parent;
  for (const fs::path& part : path) {
    parent = prefix;
    prefix /= part;
    if (!prefix.has_relative_path()) continue;  // the drive or the root
    const bool last = prefix == path;
    const fs::file_status status = fs::status(prefix, code);
    // A missing entry is left to the exists check below. If the status of /data/app/x fails for
    // another reason, /data/app is blamed; directly below the root there is no such parent, so the
    // entry itself is named.
    if (code && code != std::errc::no_such_file_or_directory) {
      // The folder above could not be searched.
      const fs::path& culprit = parent.has_relative_path() ? parent : prefix;
      return "the folder " + Quoted(culprit) + " cannot be read (" + code.message() + ")";
    }
    if (!fs::exists(status)) {
      return (last ? "the " + what : std::string("the folder")) + " " + Quoted(prefix) +
             " is missing";
    }
    if (!last && !fs::is_directory(status)) {
      return "the folder " + Quoted(prefix) + " is missing (a file has its name)";
    }
    // Catches both mismatches: a file where a folder is wanted, and a folder where a file is
    // wanted.
    if (last && folder != fs::is_directory(status)) {
      return "the " + what + " " + Quoted(prefix) + " is missing (" +
             (folder ? "a file has its name" : "a folder has its name") + ")";
    }
  }
  // A folder can have a readable status and still refuse to be listed, so opening it is the real
  // test.
  if (folder) {
    fs::directory_iterator listing(path, code);
    if (code) {
      return "the " + what + " " + Quoted(path) + " cannot be read (" + code.message() + ")";
    }
  }
  return std::string();
}

}  // namespace

// Everything is copied, so the caller's strings need not outlive this call. The new messenger
// starts with the one reference that the destructor gives back.
FlutterDesktopEngine::FlutterDesktopEngine(const FlutterDesktopEngineProperties& properties)
    : assets_path_(CopyOf(properties.assets_path)),
      icu_data_path_(CopyOf(properties.icu_data_path)),
      aot_library_path_(CopyOf(properties.aot_library_path)),
      entrypoint_(properties.dart_entrypoint != nullptr ? properties.dart_entrypoint : ""),
      transcript_(
          tarvel_engine::PathFromEnvironment(tarvel_engine::Transcript::kEnvironmentVariable)),
      messenger_(new FlutterDesktopMessenger()) {
  for (int i = 0; i < properties.dart_entrypoint_argc; ++i) {
    // A null entry, or a null array, still yields an empty argument, so positions are kept: a
    // count of 2 with "a" and null gives "a" and "".
    const char* argument =
        properties.dart_entrypoint_argv != nullptr ? properties.dart_entrypoint_argv[i] : nullptr;
    arguments_.emplace_back(argument != nullptr ? argument : "");
  }
}

FlutterDesktopEngine::~FlutterDesktopEngine() {
  // The Dart side ends first: nothing it sends afterwards could be answered.
  if (application_) application_->Stop();
  messenger_->StopDelivering();
  std::vector<std::unique_ptr<FlutterDesktopPluginRegistrar>> registrars;
  {
    base::AutoLock lock(registrars_mutex_);
    shutting_down_ = true;
    // The lists are emptied under the lock but the handlers run after it is released, so a handler
    // can call GetRegistrar, which takes the same lock and now returns null.
    registrars.swap(registrars_);
    window_proc_delegates_.clear();
  }
  // Last created goes first, as members of an object are destroyed.
  for (auto it = registrars.rbegin(); it != registrars.rend(); ++it) {
    if ((*it)->destruction_handler != nullptr) (*it)->destruction_handler(it->get());
  }
  messenger_->ShutDown();
  // Only now: replies dropped by the shutdown were still posted to it.
  task_runner_.reset();
  // Unloads the library only after the handlers, the waiting replies and the task queue are gone.
  application_.reset();
  messenger_->Release();
}

FlutterDesktopPluginRegistrar* FlutterDesktopEngine::GetRegistrar(const std::string& plugin_name) {
  base::AutoLock lock(registrars_mutex_);
  if (shutting_down_) return nullptr;
  // A second request for a name returns the same registrar. The pointer stays good as the list
  // grows, because the list holds owning pointers and not the objects.
  for (const auto& registrar : registrars_) {
    if (registrar->plugin_name == plugin_name) return registrar.get();
  }
  registrars_.push_back(std::make_unique<FlutterDesktopPluginRegistrar>(
      FlutterDesktopPluginRegistrar{this, plugin_name, nullptr}));
  return registrars_.back().get();
}

bool FlutterDesktopEngine::Prepare(std::string* error) {
  using tarvel_engine::PathFromWide;
  using tarvel_engine::ResolveFromExecutable;
  std::error_code code;
  std::filesystem::path assets = ResolveFromExecutable(PathFromWide(assets_path_));
  if (assets_path_.empty()) {
    *error = "the assets folder is missing";
    return false;
  }
  if (std::string reason = Unusable(assets, "assets folder", true); !reason.empty()) {
    *error = std::move(reason);
    return false;
  }
  std::filesystem::path icu_data = ResolveFromExecutable(PathFromWide(icu_data_path_));
  std::ifstream icu(icu_data, std::ios::binary);
  // Opening succeeds on an empty file too; peek forces a first read and so tells the two apart.
  if (icu_data_path_.empty() || !std::filesystem::is_regular_file(icu_data, code) || !icu ||
      icu.peek() == std::ifstream::traits_type::eof()) {
    *error = "the ICU data file " + Quoted(icu_data) + " is missing or empty";
    return false;
  }
  std::filesystem::path library = ResolveFromExecutable(PathFromWide(aot_library_path_));
  if (aot_library_path_.empty()) {
    *error = "the application is missing";
    return false;
  }
  if (std::string reason = Unusable(library, "application", false); !reason.empty()) {
    *error = std::move(reason);
    return false;
  }
  // On failure Load has filled in the error, and application_ stays null, so StartApplication
  // refuses to run.
  application_ = tarvel_engine::DartApplication::Load(library, error);
  if (!application_) return false;
  resolved_assets_path_ = assets;
  task_runner_ = std::make_unique<tarvel_engine::TaskRunner>();
  return true;
}

bool FlutterDesktopEngine::StartApplication(std::string* error) {
  if (!application_ || !task_runner_) {
    *error = "the engine was not prepared";
    return false;
  }
  return application_->Start(this, entrypoint_, arguments_, resolved_assets_path_, error);
}

void FlutterDesktopEngine::AttachView(FlutterDesktopView* view,
                                      std::function<void()> content_changed) {
  view_ = view;
  content_changed_ = std::move(content_changed);
}

void FlutterDesktopEngine::DetachView(FlutterDesktopView* view) {
  // A view that detaches after another has taken its place must not disconnect the newer one.
  if (view_ != view) return;
  view_ = nullptr;
  content_changed_ = nullptr;
}

void FlutterDesktopEngine::PostTask(std::function<void()> task) {
  if (task_runner_) task_runner_->PostTask(std::move(task));
}

void FlutterDesktopEngine::SendFromDart(const char* channel, const uint8_t* message,
                                        size_t message_size, TarvelDartSideReplyCallback reply,
                                        void* user_data) {
  uint64_t number = transcript_.NextMessageNumber();
  if (!transcript_.recording()) {
    // Nothing to note down: the reply goes straight back, without a detour per message.
    messenger_->Deliver(channel, message, message_size, reply, user_data);
    return;
  }
  transcript_.Message(number, channel, message, message_size);
  // Ownership travels with the callback as its user data, and OnReply frees it, whether the answer
  // comes at once, later or at shutdown.
  auto* transcribed = new TranscribedReply{&transcript_, number, channel, reply, user_data};
  messenger_->Deliver(channel, message, message_size, &TranscribedReply::OnReply, transcribed);
}

void FlutterDesktopEngine::SetContent(Content content) {
  // Stored before the notification, so that a view reading content() from the callback sees the
  // new value.
  content_ = std::move(content);
  if (content_changed_) content_changed_();
}

void FlutterDesktopEngine::ReloadSystemFonts() {
  font_reloads_.fetch_add(1);
  // The text is laid out again with whatever fonts the system has now.
  if (content_changed_) content_changed_();
}

void FlutterDesktopEngine::SetNextFrameCallback(FlutterDesktopNextFrameCallback callback,
                                                void* user_data) {
  // Only one callback waits at a time: a new one replaces the old, and null cancels it.
  next_frame_callback_ = callback;
  next_frame_user_data_ = user_data;
}

void FlutterDesktopEngine::OnFramePresented(uint64_t frame_number) {
  // Title and lines are joined into one entry: "Home" with lines "A" and "B" becomes "Home | A |
  // B".
  std::string text = content_.title;
  for (const std::string& line : content_.lines) text += " | " + line;
  transcript_.Frame(frame_number, text);
  if (next_frame_callback_ == nullptr || !task_runner_) return;
  // Cleared before it is posted, so it runs for one frame only and may register itself again from
  // inside the call.
  FlutterDesktopNextFrameCallback callback = std::exchange(next_frame_callback_, nullptr);
  void* user_data = std::exchange(next_frame_user_data_, nullptr);
  // Not from inside the drawing: the callback may do anything a window may do, such as show
  // the window that hosts the view.
  task_runner_->PostTask([callback, user_data] { callback(user_data); });
}

void FlutterDesktopEngine::AddWindowProcDelegate(FlutterDesktopPluginRegistrar* registrar,
                                                 TarvelWindowProcCallback callback,
                                                 void* user_data) {
  base::AutoLock lock(registrars_mutex_);
  if (shutting_down_) return;
  // Registering the same three values again changes nothing, while different user data makes a
  // separate entry.
  for (const WindowProcDelegate& delegate : window_proc_delegates_) {
    if (delegate.registrar == registrar && delegate.callback == callback &&
        delegate.user_data == user_data) {
      return;
    }
  }
  window_proc_delegates_.push_back(WindowProcDelegate{registrar, callback, user_data});
}

void FlutterDesktopEngine::RemoveWindowProcDelegate(FlutterDesktopPluginRegistrar* registrar,
                                                    TarvelWindowProcCallback callback) {
  base::AutoLock lock(registrars_mutex_);
  // User data is not compared, so every entry of this registrar with this callback goes.
  window_proc_delegates_.erase(
      std::remove_if(window_proc_delegates_.begin(), window_proc_delegates_.end(),
                     [&](const WindowProcDelegate& delegate) {
                       return delegate.registrar == registrar && delegate.callback == callback;
                     }),
      window_proc_delegates_.end());
}

std::vector<FlutterDesktopEngine::WindowProcDelegate> FlutterDesktopEngine::WindowProcDelegates() {
  base::AutoLock lock(registrars_mutex_);
  // Returns a copy made under the lock. The caller can walk it while delegates are added or
  // removed, but an entry removed meanwhile is still in that copy.
  return window_proc_delegates_;
}

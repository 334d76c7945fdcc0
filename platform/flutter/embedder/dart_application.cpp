/*
 * Loads the application library, starts it with a table of functions, and carries its messages to
 * the host and the replies back. A message goes from SendMessage through a posted task to the
 * engine; its reply goes through OnReply and a second posted task to the application's callback.
 * Both tasks share the running_ flag, so work still queued when the application stops does
 * nothing. Load comes first, then Start, then Stop, which the destructor also calls.
 */
#include "platform/flutter/embedder/dart_application.h"

#include <utility>

#include "platform/flutter/embedder/desktop_engine.h"
#include "platform/flutter/embedder/engine_environment.h"

namespace tarvel_engine {
namespace {

// One message of the application on its way: where its reply goes once it is back on the
// platform thread.
struct ReplyRelay {
  // Shared with the application object, so the flag can still be read after that object is
  // destroyed.
  std::shared_ptr<bool> running;
  TaskRunner* task_runner;
  TarvelDartSideReplyCallback reply;
  void* user_data;
};

}  // namespace

std::unique_ptr<DartApplication> DartApplication::Load(const std::filesystem::path& library,
                                                       std::string* error) {
  std::string reason;
  std::unique_ptr<NativeLibrary> loaded = NativeLibrary::Load(library, &reason);
  if (!loaded) {
    *error = "the application \"" + PathToUtf8(library) + "\" cannot be loaded: " + reason;
    return nullptr;
  }
  auto start = reinterpret_cast<TarvelApplicationStartFunction>(
      loaded->Symbol(TARVEL_APPLICATION_START_SYMBOL));
  auto stop = reinterpret_cast<TarvelApplicationStopFunction>(
      loaded->Symbol(TARVEL_APPLICATION_STOP_SYMBOL));
  // Both functions are required. On return the local pointer gives up the library, so neither
  // address may be kept.
  if (start == nullptr || stop == nullptr) {
    *error = "the application \"" + PathToUtf8(library) + "\" is not an application of this engine";
    return nullptr;
  }
  return std::unique_ptr<DartApplication>(new DartApplication(std::move(loaded), start, stop));
}

DartApplication::DartApplication(std::unique_ptr<NativeLibrary> library,
                                 TarvelApplicationStartFunction start,
                                 TarvelApplicationStopFunction stop)
    : library_(std::move(library)), start_(start), stop_(stop) {}

// Runs before the members are destroyed, so library_ still holds the code that stop_ points to.
DartApplication::~DartApplication() { Stop(); }

bool DartApplication::Start(FlutterDesktopEngine* engine, const std::string& entrypoint,
                            const std::vector<std::string>& arguments,
                            const std::filesystem::path& assets_path, std::string* error) {
  // Set before start_ is called, since the application may already send messages or set content
  // from inside that call.
  engine_ = engine;
  std::vector<const char*> argv;
  argv.reserve(arguments.size());
  // These pointers refer to the caller's strings and, like the context itself, are good only until
  // this method returns.
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  std::string assets = PathToUtf8(assets_path);
  TarvelApplicationContext context = {};
  context.struct_size = sizeof(context);
  context.abi_version = TARVEL_APPLICATION_ABI_VERSION;
  context.entrypoint = entrypoint.c_str();
  context.argc = static_cast<int>(argv.size());
  context.argv = argv.data();
  context.assets_path = assets.c_str();
  // The handle is this object, not the engine: SendMessage and SetContent cast it back to
  // DartApplication, so the two sides must agree.
  context.engine = this;
  context.send_message = &DartApplication::SendMessage;
  context.set_content = &DartApplication::SetContent;
  instance_ = start_(&context);
  if (instance_ == nullptr) {
    *running_ = false;
    *error = "the application did not start";
    return false;
  }
  return true;
}

// The flag is cleared before stop_ is called, so anything the application sends or shows while
// stopping is ignored. It also makes a second call, such as the destructor's, return at once.
void DartApplication::Stop() {
  if (!*running_) return;
  *running_ = false;
  if (instance_ != nullptr) stop_(instance_);
  instance_ = nullptr;
}

void DartApplication::SendMessage(void* engine_data, const char* channel, const uint8_t* message,
                                  size_t message_size, TarvelDartSideReplyCallback reply,
                                  void* user_data) {
  auto* application = static_cast<DartApplication*>(engine_data);
  if (reply == nullptr) return;
  // A null message is accepted only with size 0, which makes the copy below an empty one.
  if (!*application->running_ || channel == nullptr || (message == nullptr && message_size != 0)) {
    return;
  }
  FlutterDesktopEngine* engine = application->engine_;
  auto relay = std::make_shared<ReplyRelay>(
      ReplyRelay{application->running_, engine->task_runner(), reply, user_data});
  std::string name(channel);
  // The name and the bytes are copied because the task runs after this call has returned, when the
  // caller's buffers may be gone.
  std::vector<uint8_t> bytes(message, message + message_size);
  std::shared_ptr<bool> running = application->running_;
  // Delivered from the loop, as a message from Dart reaches the platform thread; by then the
  // plugins that registered after the start are there to answer.
  engine->task_runner()->PostTask([engine, running, name, bytes, relay] {
    if (!*running) return;
    // The messenger calls OnReply exactly once, which frees this reference.
    engine->SendFromDart(name.c_str(), bytes.data(), bytes.size(), &DartApplication::OnReply,
                         new std::shared_ptr<ReplyRelay>(relay));
  });
}

void DartApplication::OnReply(const uint8_t* reply, size_t reply_size, bool answered,
                              void* user_data) {
  // Takes ownership at once, so the heap reference is freed however this function ends.
  std::unique_ptr<std::shared_ptr<ReplyRelay>> reference(
      static_cast<std::shared_ptr<ReplyRelay>*>(user_data));
  std::shared_ptr<ReplyRelay> shared = *reference;
  std::vector<uint8_t> bytes;
  if (reply != nullptr) bytes.assign(reply, reply + reply_size);
  // The flag is tested inside the task, not here, because the application may stop between the
  // reply's arrival and its delivery.
  shared->task_runner->PostTask([shared, bytes, answered] {
    if (!*shared->running) return;
    // Null and empty replies both arrive as a null pointer with size 0; only answered can tell an
    // unanswered message from an empty reply.
    shared->reply(bytes.empty() ? nullptr : bytes.data(), bytes.size(), answered,
                  shared->user_data);
  });
}

void DartApplication::SetContent(void* engine_data, const char* title, const char* const* lines,
                                 size_t line_count) {
  auto* application = static_cast<DartApplication*>(engine_data);
  if (!*application->running_) return;
  FlutterDesktopEngine::Content content;
  content.title = title != nullptr ? title : "";
  // A null array gives no lines, whatever the count. A null entry becomes an empty line, so that
  // the others keep their places: "a", null, "b" gives "a", "", "b".
  for (size_t i = 0; lines != nullptr && i < line_count; ++i) {
    content.lines.emplace_back(lines[i] != nullptr ? lines[i] : "");
  }
  application->engine_->SetContent(std::move(content));
}

}  // namespace tarvel_engine

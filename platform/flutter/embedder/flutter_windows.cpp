// The exported C interface: argument checks and hand-over to the engine's objects.

#include "platform/flutter/embedder/flutter_windows.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/flutter/embedder/dart_side.h"
#include "platform/flutter/embedder/desktop_engine.h"
#include "platform/flutter/embedder/desktop_messenger.h"
#include "platform/flutter/embedder/desktop_view.h"
#include "platform/flutter/embedder/monitor_dpi.h"
#include "platform/flutter/embedder/view_controller.h"

FlutterDesktopEngineRef FlutterDesktopEngineCreate(
    const FlutterDesktopEngineProperties* properties) {
  if (properties == nullptr) return nullptr;
  // Nothing is read yet: the engine looks at its assets when a view controller starts it.
  return new FlutterDesktopEngine(*properties);
}

// For an engine that no view controller has taken; once FlutterDesktopViewControllerCreate has
// been given it, the engine is destroyed there or with the controller.
bool FlutterDesktopEngineDestroy(FlutterDesktopEngineRef engine) {
  if (engine == nullptr) return false;
  delete engine;
  return true;
}

// Whoever keeps the messenger past the engine's end needs a reference of its own from
// FlutterDesktopMessengerAddRef.
FlutterDesktopMessengerRef FlutterDesktopEngineGetMessenger(FlutterDesktopEngineRef engine) {
  return engine == nullptr ? nullptr : engine->messenger();
}

void FlutterDesktopEngineReloadSystemFonts(FlutterDesktopEngineRef engine) {
  if (engine != nullptr) engine->ReloadSystemFonts();
}

void FlutterDesktopEngineSetNextFrameCallback(FlutterDesktopEngineRef engine,
                                              FlutterDesktopNextFrameCallback callback,
                                              void* user_data) {
  if (engine != nullptr) engine->SetNextFrameCallback(callback, user_data);
}

FlutterDesktopViewControllerRef FlutterDesktopViewControllerCreate(int width, int height,
                                                                   FlutterDesktopEngineRef engine) {
  if (engine == nullptr) return nullptr;
  // Ownership is taken before anything can fail, so each way out below either hands the engine to
  // the controller or destroys it. The caller must not use its pointer after a null result.
  std::unique_ptr<FlutterDesktopEngine> owned(engine);
  std::string error;
  std::unique_ptr<FlutterDesktopView> view;
  if (owned->Prepare(&error)) {
    // The engine is the view's host. The view attaches to it before the application starts, so
    // content set during the start can already schedule a frame.
    view = FlutterDesktopView::Create(owned.get(), width, height, &error);
    if (view && owned->StartApplication(&error)) {
      // From here the controller owns both, and the caller ends them together with
      // FlutterDesktopViewControllerDestroy.
      return new FlutterDesktopViewController(std::move(owned), std::move(view));
    }
  }
  // Whichever of the three steps failed has left its reason in error; the later steps were not
  // tried.
  std::fprintf(stderr, "flutter_windows: the engine cannot start: %s\n", error.c_str());
  // The view's destructor still calls DetachView on the engine, so the engine has to be alive at
  // this point.
  view.reset();  // The view goes before its engine.
  return nullptr;
}

void FlutterDesktopViewControllerDestroy(FlutterDesktopViewControllerRef controller) {
  // Deleting null does nothing, so no check is needed.
  delete controller;
}

FlutterDesktopEngineRef FlutterDesktopViewControllerGetEngine(
    FlutterDesktopViewControllerRef controller) {
  return controller == nullptr ? nullptr : controller->engine();
}

FlutterDesktopViewRef FlutterDesktopViewControllerGetView(
    FlutterDesktopViewControllerRef controller) {
  return controller == nullptr ? nullptr : controller->view();
}

void FlutterDesktopViewControllerForceRedraw(FlutterDesktopViewControllerRef controller) {
  // Presents within this call instead of posting a task; a frame task already waiting is then
  // dropped when it runs.
  if (controller != nullptr && controller->view() != nullptr) controller->view()->ForceRedraw();
}

void FlutterDesktopResyncOutputStreams(void) {
  // This module writes only through the C runtime's stdout and stderr, which the whole process
  // shares: its output already goes wherever the program has just reopened them. (Standard
  // streams of its own, which would need taking up here, would also cost every start their
  // set-up.)
}

FlutterDesktopPluginRegistrarRef FlutterDesktopEngineGetPluginRegistrar(
    FlutterDesktopEngineRef engine, const char* plugin_name) {
  // A missing name is refused here because registrars are kept by name.
  if (engine == nullptr || plugin_name == nullptr) return nullptr;
  return engine->GetRegistrar(plugin_name);
}

FlutterDesktopMessengerRef FlutterDesktopPluginRegistrarGetMessenger(
    FlutterDesktopPluginRegistrarRef registrar) {
  // Goes through the registrar's engine, so the registrar must still exist; it ends with that
  // engine.
  return registrar == nullptr ? nullptr : registrar->engine->messenger();
}

void FlutterDesktopPluginRegistrarSetDestructionHandler(
    FlutterDesktopPluginRegistrarRef registrar, FlutterDesktopOnPluginRegistrarDestroyed callback) {
  // Only stores the function; it runs when the engine destroys the registrar.
  if (registrar != nullptr) registrar->destruction_handler = callback;
}

FlutterDesktopViewRef FlutterDesktopPluginRegistrarGetView(
    FlutterDesktopPluginRegistrarRef registrar) {
  return registrar == nullptr ? nullptr : registrar->engine->view();
}

FlutterDesktopMessengerRef FlutterDesktopMessengerAddRef(FlutterDesktopMessengerRef messenger) {
  if (messenger != nullptr) messenger->AddRef();
  // Hands back the same pointer, null included, so the call can be used inside an expression. Each
  // reference taken needs one FlutterDesktopMessengerRelease.
  return messenger;
}

void FlutterDesktopMessengerRelease(FlutterDesktopMessengerRef messenger) {
  if (messenger != nullptr) messenger->Release();
}

FlutterDesktopMessengerRef FlutterDesktopMessengerLock(FlutterDesktopMessengerRef messenger) {
  // The lock is recursive, so each call needs its own FlutterDesktopMessengerUnlock, on the same
  // thread.
  if (messenger != nullptr) messenger->Lock();
  return messenger;
}

void FlutterDesktopMessengerUnlock(FlutterDesktopMessengerRef messenger) {
  if (messenger != nullptr) messenger->Unlock();
}

bool FlutterDesktopMessengerIsAvailable(FlutterDesktopMessengerRef messenger) {
  // A null messenger counts as ended. From another thread, lock first, then ask, and unlock after
  // using the messenger; without the lock the engine could end between the answer and the use.
  return messenger != nullptr && messenger->IsAvailable();
}

void FlutterDesktopMessengerSetCallback(FlutterDesktopMessengerRef messenger, const char* channel,
                                        FlutterDesktopMessageCallback callback, void* user_data) {
  // A null callback is let through on purpose, since that is how a handler is removed.
  if (messenger == nullptr || channel == nullptr) return;
  messenger->SetCallback(channel, callback, user_data);
}

void FlutterDesktopMessengerSendResponse(FlutterDesktopMessengerRef messenger,
                                         const FlutterDesktopMessageResponseHandle* handle,
                                         const uint8_t* data, size_t data_length) {
  // Null data with length 0 is a valid empty response. Null data with length 5, say, is dropped
  // here, and the message goes on waiting for its response.
  if (messenger == nullptr || handle == nullptr || (data == nullptr && data_length != 0)) return;
  messenger->SendResponse(handle, data, data_length);
}

void TarvelDartSideSendMessage(FlutterDesktopEngineRef engine, const char* channel,
                               const uint8_t* message, size_t message_size,
                               TarvelDartSideReplyCallback reply, void* user_data) {
  // Without a reply function there is nobody to tell the outcome, and the message is not sent at
  // all.
  if (reply == nullptr) return;
  if (engine == nullptr || channel == nullptr || (message == nullptr && message_size != 0)) {
    // Bad arguments are answered at once, before this function returns, with no data and false;
    // the caller must be ready for its reply function to run inside the call.
    reply(nullptr, 0, false, user_data);
    return;
  }
  engine->SendFromDart(channel, message, message_size, reply, user_data);
}

std::atomic<unsigned>& tarvel_engine::MonitorDpiOverride() {
  // Created on first use, which C++ makes thread-safe, and one for the whole module. It starts at
  // 0, which stands for no override.
  static std::atomic<unsigned> dpi{0};
  return dpi;
}

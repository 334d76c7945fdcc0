// The exported C interface: argument checks and hand-over to the engine's objects.

#include "platform/flutter/engine/flutter_windows.h"

#include "platform/flutter/engine/dart_side.h"
#include "platform/flutter/engine/desktop_engine.h"
#include "platform/flutter/engine/desktop_messenger.h"

FlutterDesktopEngineRef FlutterDesktopEngineCreate(
    const FlutterDesktopEngineProperties* properties) {
  if (properties == nullptr) return nullptr;
  // The in-process engine runs no Dart code, so it reads neither the assets nor the
  // entrypoint; they are accepted as the real engine would take them.
  return new FlutterDesktopEngine();
}

bool FlutterDesktopEngineDestroy(FlutterDesktopEngineRef engine) {
  if (engine == nullptr) return false;
  // The whole teardown runs inside this delete, on the calling thread: destruction handlers have
  // returned before the caller sees true, and the engine pointer and its registrar pointers are
  // dangling from then on.
  delete engine;
  return true;
}

FlutterDesktopMessengerRef FlutterDesktopEngineGetMessenger(FlutterDesktopEngineRef engine) {
  return engine == nullptr ? nullptr : engine->messenger();
}

FlutterDesktopPluginRegistrarRef FlutterDesktopEngineGetPluginRegistrar(
    FlutterDesktopEngineRef engine, const char* plugin_name) {
  if (engine == nullptr || plugin_name == nullptr) return nullptr;
  // The name is copied into a std::string, so the caller's buffer need not outlive the call. The
  // result is also null when the engine is already shutting down.
  return engine->GetRegistrar(plugin_name);
}

FlutterDesktopMessengerRef FlutterDesktopPluginRegistrarGetMessenger(
    FlutterDesktopPluginRegistrarRef registrar) {
  return registrar == nullptr ? nullptr : registrar->engine->messenger();
}

void FlutterDesktopPluginRegistrarSetDestructionHandler(
    FlutterDesktopPluginRegistrarRef registrar, FlutterDesktopOnPluginRegistrarDestroyed callback) {
  // A null callback clears the handler, because the engine's destructor skips registrars that have
  // none.
  if (registrar != nullptr) registrar->destruction_handler = callback;
}

FlutterDesktopMessengerRef FlutterDesktopMessengerAddRef(FlutterDesktopMessengerRef messenger) {
  if (messenger != nullptr) messenger->AddRef();
  // Hands back the same pointer, null included, so that a caller can take a reference and store it
  // in one expression.
  return messenger;
}

void FlutterDesktopMessengerRelease(FlutterDesktopMessengerRef messenger) {
  if (messenger != nullptr) messenger->Release();
}

FlutterDesktopMessengerRef FlutterDesktopMessengerLock(FlutterDesktopMessengerRef messenger) {
  if (messenger != nullptr) messenger->Lock();
  return messenger;
}

void FlutterDesktopMessengerUnlock(FlutterDesktopMessengerRef messenger) {
  if (messenger != nullptr) messenger->Unlock();
}

bool FlutterDesktopMessengerIsAvailable(FlutterDesktopMessengerRef messenger) {
  // A null messenger counts as unavailable, so callers need no null check of their own.
  return messenger != nullptr && messenger->IsAvailable();
}

void FlutterDesktopMessengerSetCallback(FlutterDesktopMessengerRef messenger, const char* channel,
                                        FlutterDesktopMessageCallback callback, void* user_data) {
  if (messenger == nullptr || channel == nullptr) return;
  messenger->SetCallback(channel, callback, user_data);
}

void FlutterDesktopMessengerSendResponse(FlutterDesktopMessengerRef messenger,
                                         const FlutterDesktopMessageResponseHandle* handle,
                                         const uint8_t* data, size_t data_length) {
  // Null data is accepted only with length 0, which is the empty response. Null with length 4, for
  // example, is dropped here, and this call then leaves the message unanswered.
  if (messenger == nullptr || handle == nullptr || (data == nullptr && data_length != 0)) return;
  messenger->SendResponse(handle, data, data_length);
}

void TarvelDartSideSendMessage(FlutterDesktopEngineRef engine, const char* channel,
                               const uint8_t* message, size_t message_size,
                               TarvelDartSideReplyCallback reply, void* user_data) {
  // Without a reply function the message is dropped before delivery, so no handler sees it.
  if (reply == nullptr) return;
  if (engine == nullptr || channel == nullptr || (message == nullptr && message_size != 0)) {
    // Bad arguments are still reported through the reply, with no bytes and false, and this
    // happens before the function returns. The caller must therefore have user_data ready before
    // the call.
    reply(nullptr, 0, false, user_data);
    return;
  }
  engine->messenger()->Deliver(channel, message, message_size, reply, user_data);
}

#ifndef PLATFORM_FLUTTER_ENGINE_FLUTTER_WINDOWS_H_
#define PLATFORM_FLUTTER_ENGINE_FLUTTER_WINDOWS_H_

// Errors: input from outside is distrusted and fails softly; a handler that throws is
// contained at the messenger.

// The C interface of the embedding: engine, plugin registrars and the binary messenger. The
// C++ classes in namespace `flutter` are written on top of it; on Windows it is what
// flutter_windows.dll exports. Plain C types only, so that no C++ object crosses the module
// boundary.

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

#include "platform/flutter/engine/flutter_export.h"

#if defined(__cplusplus)
extern "C" {
#endif

// ---- Engine ----

typedef struct FlutterDesktopEngine* FlutterDesktopEngineRef;

typedef struct {
  // Paths passed through unchanged; relative paths are resolved by the engine.
  const wchar_t* assets_path;
  const wchar_t* icu_data_path;
  const wchar_t* aot_library_path;
  // Entrypoint name (null or empty: the default one) and its arguments, UTF-8.
  const char* dart_entrypoint;
  int dart_entrypoint_argc;
  const char** dart_entrypoint_argv;
  // Engine settings, all zero in this system.
  int32_t engine_settings[4];
} FlutterDesktopEngineProperties;

// Creates an engine from `properties` (copied), or returns null when they are missing.
FLUTTER_EXPORT FlutterDesktopEngineRef
FlutterDesktopEngineCreate(const FlutterDesktopEngineProperties* properties);

// Shuts the engine down: destroys every plugin registrar (running its destruction handler),
// makes the messenger unavailable and removes every channel handler. Returns false for a null
// engine.
FLUTTER_EXPORT bool FlutterDesktopEngineDestroy(FlutterDesktopEngineRef engine);

typedef struct FlutterDesktopMessenger* FlutterDesktopMessengerRef;
typedef struct FlutterDesktopPluginRegistrar* FlutterDesktopPluginRegistrarRef;

FLUTTER_EXPORT FlutterDesktopMessengerRef
FlutterDesktopEngineGetMessenger(FlutterDesktopEngineRef engine);

// The registrar for the plugin `plugin_name` (UTF-8): one per name, created on first request,
// owned by the engine and destroyed with it.
FLUTTER_EXPORT FlutterDesktopPluginRegistrarRef
FlutterDesktopEngineGetPluginRegistrar(FlutterDesktopEngineRef engine, const char* plugin_name);

// ---- Plugin registrars ----

typedef void (*FlutterDesktopOnPluginRegistrarDestroyed)(FlutterDesktopPluginRegistrarRef);

FLUTTER_EXPORT FlutterDesktopMessengerRef
FlutterDesktopPluginRegistrarGetMessenger(FlutterDesktopPluginRegistrarRef registrar);

// Sets the function the engine calls when it destroys `registrar` (replacing any earlier one).
FLUTTER_EXPORT void FlutterDesktopPluginRegistrarSetDestructionHandler(
    FlutterDesktopPluginRegistrarRef registrar, FlutterDesktopOnPluginRegistrarDestroyed callback);

// ---- Messenger ----

// Identifies one message that waits for its response. Valid until the response is sent or the
// engine ends.
typedef struct FlutterDesktopMessageResponseHandle FlutterDesktopMessageResponseHandle;

typedef struct {
  size_t struct_size;
  const char* channel;
  const uint8_t* message;
  size_t message_size;
  const FlutterDesktopMessageResponseHandle* response_handle;
} FlutterDesktopMessage;

typedef void (*FlutterDesktopMessageCallback)(FlutterDesktopMessengerRef messenger,
                                              const FlutterDesktopMessage* message,
                                              void* user_data);

// The messenger is reference counted: the engine holds one reference, and whoever may answer
// a message after the engine could have ended (a reply from another thread) holds another.
FLUTTER_EXPORT FlutterDesktopMessengerRef
FlutterDesktopMessengerAddRef(FlutterDesktopMessengerRef messenger);
FLUTTER_EXPORT void FlutterDesktopMessengerRelease(FlutterDesktopMessengerRef messenger);

// While locked, the engine cannot end: a locked messenger that is available stays available
// until it is unlocked. The lock is recursive.
FLUTTER_EXPORT FlutterDesktopMessengerRef
FlutterDesktopMessengerLock(FlutterDesktopMessengerRef messenger);
FLUTTER_EXPORT void FlutterDesktopMessengerUnlock(FlutterDesktopMessengerRef messenger);

// False once the engine has ended.
FLUTTER_EXPORT bool FlutterDesktopMessengerIsAvailable(FlutterDesktopMessengerRef messenger);

// Sets the handler of the messages on `channel`, replacing any earlier one; a null callback
// removes it. Messages on a channel without a handler are answered with an empty response.
FLUTTER_EXPORT void FlutterDesktopMessengerSetCallback(FlutterDesktopMessengerRef messenger,
                                                       const char* channel,
                                                       FlutterDesktopMessageCallback callback,
                                                       void* user_data);

// Sends the response to the message of `handle`. A handle that is not (or no longer) waiting
// for a response is ignored.
FLUTTER_EXPORT void FlutterDesktopMessengerSendResponse(
    FlutterDesktopMessengerRef messenger, const FlutterDesktopMessageResponseHandle* handle,
    const uint8_t* data, size_t data_length);

#if defined(__cplusplus)
}  // extern "C"
#endif

#endif  // PLATFORM_FLUTTER_ENGINE_FLUTTER_WINDOWS_H_

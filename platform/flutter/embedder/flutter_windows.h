#ifndef PLATFORM_FLUTTER_EMBEDDER_FLUTTER_WINDOWS_H_
#define PLATFORM_FLUTTER_EMBEDDER_FLUTTER_WINDOWS_H_

// The C interface of the embedding: engine, view controller and view, plugin registrars and
// the binary messenger. The C++ classes in namespace `flutter` are written on top of it; on
// Windows it is what flutter_windows.dll exports. Plain C types only, so that no C++ object
// crosses the module boundary. The functions that take or return window-system handles exist
// only on Windows; the host flavour's view has no window and presents frames to nobody.
//
// Errors: functions return null or false for bad arguments and failures; an engine that cannot
// start says why on standard error.

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "platform/flutter/embedder/flutter_export.h"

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

// Creates an engine from `properties` (copied), or returns null when they are missing. The
// engine does not run yet: it starts with the view controller that takes it.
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

// Makes the running application lay its text out again with the system's current fonts.
FLUTTER_EXPORT void FlutterDesktopEngineReloadSystemFonts(FlutterDesktopEngineRef engine);

typedef void (*FlutterDesktopNextFrameCallback)(void* user_data);

// Calls `callback` once, on the platform thread, after the engine has presented its next
// frame. Replaces a callback that has not run yet; a null callback removes it.
FLUTTER_EXPORT void FlutterDesktopEngineSetNextFrameCallback(
    FlutterDesktopEngineRef engine, FlutterDesktopNextFrameCallback callback, void* user_data);

// The registrar for the plugin `plugin_name` (UTF-8): one per name, created on first request,
// owned by the engine and destroyed with it.
FLUTTER_EXPORT FlutterDesktopPluginRegistrarRef
FlutterDesktopEngineGetPluginRegistrar(FlutterDesktopEngineRef engine, const char* plugin_name);

// ---- View controller and view ----

typedef struct FlutterDesktopViewController* FlutterDesktopViewControllerRef;
typedef struct FlutterDesktopView* FlutterDesktopViewRef;

// Starts `engine` and creates a view of `width` x `height` physical pixels for it. Takes the
// engine in every case: on failure (the data folder, "flutter_assets", "icudtl.dat" or
// "app.so" missing or unusable, relative paths taken from the executable's folder) the engine
// is destroyed, the reason goes to standard error and the result is null. Platform thread
// only: the thread that calls this is the engine's platform thread from now on.
FLUTTER_EXPORT FlutterDesktopViewControllerRef
FlutterDesktopViewControllerCreate(int width, int height, FlutterDesktopEngineRef engine);

// Destroys the view, then the engine with every registrar and the plugins they own.
FLUTTER_EXPORT void FlutterDesktopViewControllerDestroy(FlutterDesktopViewControllerRef controller);

FLUTTER_EXPORT FlutterDesktopEngineRef
FlutterDesktopViewControllerGetEngine(FlutterDesktopViewControllerRef controller);

FLUTTER_EXPORT FlutterDesktopViewRef
FlutterDesktopViewControllerGetView(FlutterDesktopViewControllerRef controller);

// Draws and presents a frame now, whether or not anything changed.
FLUTTER_EXPORT void FlutterDesktopViewControllerForceRedraw(
    FlutterDesktopViewControllerRef controller);

// Makes standard output and error of this module follow the process's current ones again, for
// example after a console was created.
FLUTTER_EXPORT void FlutterDesktopResyncOutputStreams(void);

#if defined(_WIN32)
// The view's child window.
FLUTTER_EXPORT HWND FlutterDesktopViewGetHWND(FlutterDesktopViewRef view);

// Offers a message of the top-level window that hosts the view to the engine and to the
// window-procedure delegates of the plugins. True when one of them handled it; `result` then
// holds the message's result.
FLUTTER_EXPORT bool FlutterDesktopViewControllerHandleTopLevelWindowProc(
    FlutterDesktopViewControllerRef controller, HWND hwnd, UINT message, WPARAM wparam,
    LPARAM lparam, LRESULT* result);

// The DPI of `monitor` (96 is 100 %): GetDpiForMonitor of shcore.dll where the system has it,
// 96 otherwise.
FLUTTER_EXPORT UINT FlutterDesktopGetDpiForMonitor(HMONITOR monitor);
#endif

// ---- Plugin registrars ----

typedef void (*FlutterDesktopOnPluginRegistrarDestroyed)(FlutterDesktopPluginRegistrarRef);

FLUTTER_EXPORT FlutterDesktopMessengerRef
FlutterDesktopPluginRegistrarGetMessenger(FlutterDesktopPluginRegistrarRef registrar);

// Sets the function the engine calls when it destroys `registrar` (replacing any earlier one).
FLUTTER_EXPORT void FlutterDesktopPluginRegistrarSetDestructionHandler(
    FlutterDesktopPluginRegistrarRef registrar, FlutterDesktopOnPluginRegistrarDestroyed callback);

// The view of the engine the registrar belongs to; null while the engine has none.
FLUTTER_EXPORT FlutterDesktopViewRef
FlutterDesktopPluginRegistrarGetView(FlutterDesktopPluginRegistrarRef registrar);

#if defined(_WIN32)
// Sees each message of the top-level window before the window does; returns true (with
// `result` set) to handle it there.
typedef bool (*FlutterDesktopWindowProcCallback)(HWND hwnd, UINT message, WPARAM wparam,
                                                 LPARAM lparam, void* user_data, LRESULT* result);

// Adds a delegate for the top-level window's messages. Delegates are asked in the order of
// registration until one handles the message. Adding the same callback and data again does
// nothing.
FLUTTER_EXPORT void FlutterDesktopPluginRegistrarRegisterTopLevelWindowProcDelegate(
    FlutterDesktopPluginRegistrarRef registrar, FlutterDesktopWindowProcCallback delegate,
    void* user_data);

FLUTTER_EXPORT void FlutterDesktopPluginRegistrarUnregisterTopLevelWindowProcDelegate(
    FlutterDesktopPluginRegistrarRef registrar, FlutterDesktopWindowProcCallback delegate);
#endif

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

#endif  // PLATFORM_FLUTTER_EMBEDDER_FLUTTER_WINDOWS_H_

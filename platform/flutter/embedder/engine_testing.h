#ifndef PLATFORM_FLUTTER_EMBEDDER_ENGINE_TESTING_H_
#define PLATFORM_FLUTTER_EMBEDDER_ENGINE_TESTING_H_

// What tests may see of and do to the in-process engine beyond the embedding's interface:
// counters of what the host asked for, the platform thread's pending work, and the DPI that
// the monitor reports. Exported only by a flutter_windows built with TARVEL_ENGINE_TESTING
// (every build but the shipped Release one); a program that calls them does not link with the
// shipped DLL.
//
// Errors: a null handle gives zero and changes nothing.

#include <stddef.h>
#include <stdint.h>

#include "platform/flutter/embedder/flutter_export.h"
#include "platform/flutter/embedder/flutter_windows.h"

#if defined(__cplusplus)
extern "C" {
#endif

// How often FlutterDesktopEngineReloadSystemFonts reached `engine`.
FLUTTER_EXPORT int TarvelEngineFontReloadCount(FlutterDesktopEngineRef engine);

// How many frames `view` has presented.
FLUTTER_EXPORT uint64_t TarvelViewFrameCount(FlutterDesktopViewRef view);

// The text that `view` shows now, lines joined with "\n" and the title first; written into
// `buffer` (cut to `buffer_size` - 1 bytes and terminated). Returns the full length.
FLUTTER_EXPORT size_t TarvelViewContentText(FlutterDesktopViewRef view, char* buffer,
                                            size_t buffer_size);

// Runs the work posted to the platform thread of `engine` that is due now (deliveries of the
// application's messages, replies to it, frames, the next-frame callback). The Windows
// flavour also runs it from the thread's message loop; the host flavour has no loop, so its
// tests call this. Returns how many tasks ran.
FLUTTER_EXPORT size_t TarvelEngineRunPendingTasks(FlutterDesktopEngineRef engine);

// Makes FlutterDesktopGetDpiForMonitor report `dpi` for every monitor; 0 restores the
// system's answer.
FLUTTER_EXPORT void TarvelEngineOverrideMonitorDpi(unsigned dpi);

// How many channels of `messenger` have a handler now.
FLUTTER_EXPORT size_t TarvelMessengerHandlerCount(FlutterDesktopMessengerRef messenger);

#if defined(__cplusplus)
}  // extern "C"
#endif

#endif  // PLATFORM_FLUTTER_EMBEDDER_ENGINE_TESTING_H_

#ifndef PLATFORM_FLUTTER_EMBEDDER_DART_SIDE_H_
#define PLATFORM_FLUTTER_EMBEDDER_DART_SIDE_H_

// Errors: input from outside is distrusted and fails softly; a handler that throws is
// contained at the messenger.

// The Dart side of the in-process engine: what the application's Dart code would send to the
// host. There is no Dart runtime here, so tests (and the run script's feeder) stand in for it
// through these functions.

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "platform/flutter/embedder/flutter_export.h"
#include "platform/flutter/embedder/flutter_windows.h"

#if defined(__cplusplus)
extern "C" {
#endif

// Receives the outcome of one message, exactly once: `answered` true with the reply bytes
// (possibly none, the empty reply), or `answered` false when the engine ended before the host
// answered.
typedef void (*TarvelDartSideReplyCallback)(const uint8_t* reply, size_t reply_size, bool answered,
                                            void* user_data);

// Delivers `message` on `channel` to the host's handler of that channel, on the calling thread
// (which thereby acts as the platform thread). A channel without a handler, and an engine
// that is shutting down, answer at once with an empty reply. The handler may answer during
// delivery or later from any thread.
FLUTTER_EXPORT void TarvelDartSideSendMessage(FlutterDesktopEngineRef engine, const char* channel,
                                              const uint8_t* message, size_t message_size,
                                              TarvelDartSideReplyCallback reply, void* user_data);

#if defined(__cplusplus)
}  // extern "C"
#endif

#endif  // PLATFORM_FLUTTER_EMBEDDER_DART_SIDE_H_

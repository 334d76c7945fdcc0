#ifndef PLATFORM_FLUTTER_EMBEDDER_APPLICATION_ABI_H_
#define PLATFORM_FLUTTER_EMBEDDER_APPLICATION_ABI_H_

// What the engine and the compiled application ("app.so" in the data folder) agree on. The
// engine loads the library, looks up the two functions below by name and calls them on its
// platform thread; the application reaches the engine only through the functions of the
// context. Plain C, so that either side can be built by another compiler.
//
// Errors: a library without both functions, or whose start returns null, does not start.

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "platform/flutter/embedder/dart_side.h"

#if defined(__cplusplus)
extern "C" {
#endif

// Bumped whenever the layout of TarvelApplicationContext changes incompatibly.
#define TARVEL_APPLICATION_ABI_VERSION 1

typedef struct {
  // sizeof(TarvelApplicationContext) and TARVEL_APPLICATION_ABI_VERSION, for the application
  // to check.
  size_t struct_size;
  int abi_version;

  // The entrypoint's name (empty: the default one) and its arguments, UTF-8. Valid during the
  // start call only.
  const char* entrypoint;
  int argc;
  const char* const* argv;
  // The assets folder, absolute, UTF-8. Valid during the start call only.
  const char* assets_path;

  // Passed back unchanged as the first argument of the functions below; valid until the
  // application's stop function returns.
  void* engine;

  // Sends `message` on `channel` to the host's handler. Returns at once: the message is
  // delivered from the platform thread's loop, and `reply` is called once, later, on the
  // platform thread (answered false when the engine ends first). Platform thread only.
  void (*send_message)(void* engine, const char* channel, const uint8_t* message,
                       size_t message_size, TarvelDartSideReplyCallback reply, void* user_data);

  // Replaces what the view shows: a title and lines of text, UTF-8, copied. A frame follows.
  // Platform thread only.
  void (*set_content)(void* engine, const char* title, const char* const* lines, size_t line_count);
} TarvelApplicationContext;

// Name of the function that starts the application: returns the application's instance, or
// null when it cannot run. Called once per engine, on the platform thread.
#define TARVEL_APPLICATION_START_SYMBOL "TarvelApplicationStart"
typedef void* (*TarvelApplicationStartFunction)(const TarvelApplicationContext* context);

// Name of the function that ends an instance: after it returns, the application calls nothing
// of the context and no reply callback of it is called any more.
#define TARVEL_APPLICATION_STOP_SYMBOL "TarvelApplicationStop"
typedef void (*TarvelApplicationStopFunction)(void* instance);

#if defined(__cplusplus)
}  // extern "C"
#endif

#endif  // PLATFORM_FLUTTER_EMBEDDER_APPLICATION_ABI_H_

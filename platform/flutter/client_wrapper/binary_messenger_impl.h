#ifndef PLATFORM_FLUTTER_CLIENT_WRAPPER_BINARY_MESSENGER_IMPL_H_
#define PLATFORM_FLUTTER_CLIENT_WRAPPER_BINARY_MESSENGER_IMPL_H_

// Errors: decoders distrust their input (nesting limit, sizes checked before allocating) and
// fail softly; a handler that throws is contained at the messenger.

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "base/thread_checker.h"
#include "platform/flutter/client_wrapper/binary_messenger.h"
#include "platform/flutter/embedder/flutter_windows.h"

namespace flutter {

// The BinaryMessenger over the engine's C messenger. It keeps the handlers that it has set
// (the C interface only carries a pointer to them), so it must live as long as the engine may
// deliver to them: the engine and the plugin registrars own theirs, and the engine removes
// every handler when it ends, right after destroying the registrars.
//
// No exception leaves a handler towards the engine: one that escapes is written to standard
// error, and a message not yet answered then gets the empty reply.
class BinaryMessengerImpl : public BinaryMessenger {
 public:
  explicit BinaryMessengerImpl(FlutterDesktopMessengerRef messenger) : messenger_(messenger) {}

  BinaryMessengerImpl(const BinaryMessengerImpl&) = delete;
  BinaryMessengerImpl& operator=(const BinaryMessengerImpl&) = delete;

  void SetMessageHandler(const std::string& channel, BinaryMessageHandler handler) override;

 private:
  static void ForwardToHandler(FlutterDesktopMessengerRef messenger,
                               const FlutterDesktopMessage* message, void* user_data);

  // One channel's handler, shared so that a handler that replaces or removes itself while it
  // runs goes on running on something alive, without a copy of it per message.
  struct Slot : std::enable_shared_from_this<Slot> {
    explicit Slot(BinaryMessageHandler handler) : handler(std::move(handler)) {}
    BinaryMessageHandler handler;
  };

  FlutterDesktopMessengerRef messenger_;
  // Handlers are set on the platform thread only (the engine delivers there as well).
  base::ThreadChecker platform_thread_;
  std::map<std::string, std::shared_ptr<Slot>> handlers_;
};

}  // namespace flutter

#endif  // PLATFORM_FLUTTER_CLIENT_WRAPPER_BINARY_MESSENGER_IMPL_H_

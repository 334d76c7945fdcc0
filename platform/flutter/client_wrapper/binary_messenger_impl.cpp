#include "platform/flutter/client_wrapper/binary_messenger_impl.h"

#include <atomic>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "platform/flutter/client_wrapper/standard_error.h"

namespace flutter {
namespace {

// Holds the messenger lock of the C interface for the length of a scope.
class ScopedMessengerLock {
 public:
  explicit ScopedMessengerLock(FlutterDesktopMessengerRef messenger)
      : messenger_(FlutterDesktopMessengerLock(messenger)) {}
  ~ScopedMessengerLock() { FlutterDesktopMessengerUnlock(messenger_); }

  ScopedMessengerLock(const ScopedMessengerLock&) = delete;
  ScopedMessengerLock& operator=(const ScopedMessengerLock&) = delete;

  FlutterDesktopMessengerRef messenger() const { return messenger_; }

 private:
  FlutterDesktopMessengerRef messenger_;
};

// What all copies of one message's reply function share: the messenger (one reference, so it
// outlives the engine if need be), the message's handle, and whether it has been answered.
class ReplyState {
 public:
  ReplyState(FlutterDesktopMessengerRef messenger,
             const FlutterDesktopMessageResponseHandle* handle)
      : messenger_(FlutterDesktopMessengerAddRef(messenger)), handle_(handle) {}
  ~ReplyState() { FlutterDesktopMessengerRelease(messenger_); }

  ReplyState(const ReplyState&) = delete;
  ReplyState& operator=(const ReplyState&) = delete;

  void Send(const uint8_t* reply, size_t reply_size) {
    if (answered_.exchange(true)) {
      internal::WriteErrorLine(
          "Error: Response can be set only once. Ignoring duplicate response.");
      return;
    }
    // Under the lock the engine cannot end between the check and the send.
    ScopedMessengerLock lock(messenger_);
    if (FlutterDesktopMessengerIsAvailable(lock.messenger())) {
      FlutterDesktopMessengerSendResponse(lock.messenger(), handle_, reply, reply_size);
    }
  }

  bool answered() const { return answered_.load(); }

 private:
  FlutterDesktopMessengerRef messenger_;
  const FlutterDesktopMessageResponseHandle* handle_;
  std::atomic<bool> answered_{false};
};

}  // namespace

void BinaryMessengerImpl::SetMessageHandler(const std::string& channel,
                                            BinaryMessageHandler handler) {
  platform_thread_.Check();
  if (!handler) {
    FlutterDesktopMessengerSetCallback(messenger_, channel.c_str(), nullptr, nullptr);
    handlers_.erase(channel);
    return;
  }
  std::shared_ptr<Slot>& stored = handlers_[channel];
  stored = std::make_shared<Slot>(std::move(handler));
  FlutterDesktopMessengerSetCallback(messenger_, channel.c_str(), &ForwardToHandler, stored.get());
}

void BinaryMessengerImpl::ForwardToHandler(FlutterDesktopMessengerRef messenger,
                                           const FlutterDesktopMessage* message, void* user_data) {
  // Held for the call, so that a handler that replaces its own channel's handler keeps running
  // on something alive.
  std::shared_ptr<Slot> slot = static_cast<Slot*>(user_data)->shared_from_this();
  const BinaryMessageHandler& handler = slot->handler;
  auto state = std::make_shared<ReplyState>(messenger, message->response_handle);
  BinaryReply reply = [state](const uint8_t* bytes, size_t size) { state->Send(bytes, size); };
  const char* channel = message->channel;
  try {
    handler(message->message, message->message_size, std::move(reply));
    return;
  } catch (const std::exception& exception) {
    internal::WriteErrorLine(std::string("Error: the handler of channel ") + channel +
                             " failed: " + exception.what());
  } catch (...) {
    internal::WriteErrorLine(std::string("Error: the handler of channel ") + channel + " failed.");
  }
  if (!state->answered()) state->Send(nullptr, 0);
}

}  // namespace flutter

#ifndef PLATFORM_FLUTTER_CLIENT_WRAPPER_BINARY_MESSENGER_H_
#define PLATFORM_FLUTTER_CLIENT_WRAPPER_BINARY_MESSENGER_H_

// Errors: decoders distrust their input (nesting limit, sizes checked before allocating) and
// fail softly; a handler that throws is contained at the messenger.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace flutter {

// Answers one message with the reply bytes (none: the empty reply). Only the first call
// sends; a later call writes "Error: Response can be set only once. Ignoring duplicate
// response." to standard error. May be called from any thread; after the engine has ended it
// sends nothing.
using BinaryReply = std::function<void(const uint8_t* reply, size_t reply_size)>;

// Handles the messages of one channel; called on the platform thread.
using BinaryMessageHandler =
    std::function<void(const uint8_t* message, size_t message_size, BinaryReply reply)>;

// The host's end of the platform channels: handlers per channel name. Owned by whoever gave it
// out (the engine or a plugin registrar); handlers are set on the platform thread.
class BinaryMessenger {
 public:
  virtual ~BinaryMessenger() = default;

  // Sets the handler of `channel`, replacing any earlier one; an empty handler removes it.
  virtual void SetMessageHandler(const std::string& channel, BinaryMessageHandler handler) = 0;
};

}  // namespace flutter

#endif  // PLATFORM_FLUTTER_CLIENT_WRAPPER_BINARY_MESSENGER_H_

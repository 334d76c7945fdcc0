#ifndef PLATFORM_FLUTTER_CLIENT_WRAPPER_BASIC_MESSAGE_CHANNEL_H_
#define PLATFORM_FLUTTER_CLIENT_WRAPPER_BASIC_MESSAGE_CHANNEL_H_

// Errors: decoders distrust their input (nesting limit, sizes checked before allocating) and
// fail softly; a handler that throws is contained at the messenger.

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/flutter/client_wrapper/binary_messenger.h"
#include "platform/flutter/client_wrapper/encodable_value.h"
#include "platform/flutter/client_wrapper/message_codec.h"
#include "platform/flutter/client_wrapper/standard_error.h"

namespace flutter {

// Answers one message with a value, encoded by the channel's codec.
template <typename T = EncodableValue>
using MessageReply = std::function<void(const T& reply)>;

// Handles the decoded messages of one channel.
template <typename T = EncodableValue>
using MessageHandler = std::function<void(const T& message, const MessageReply<T>& reply)>;

// A named channel whose messages are values of one codec. The channel object is only a way to
// set the handler: the handler stays with the messenger after the channel object is gone. The
// messenger and the codec must outlive the handler.
template <typename T = EncodableValue>
class BasicMessageChannel {
 public:
  BasicMessageChannel(BinaryMessenger* messenger, const std::string& name,
                      const MessageCodec<T>* codec)
      : messenger_(messenger), name_(name), codec_(codec) {}

  // Sets the handler of this channel's name, replacing any earlier one; an empty handler
  // removes it.
  //
  // A message that does not decode (the codec yields no value, or raises while it builds a
  // custom value) is answered with the empty reply after the line "Unable to decode message
  // on channel <name>" on standard error; the handler is not called.
  void SetMessageHandler(const MessageHandler<T>& handler) const {
    if (!handler) {
      messenger_->SetMessageHandler(name_, nullptr);
      return;
    }
    const MessageCodec<T>* codec = codec_;
    std::string name = name_;
    BinaryMessageHandler binary_handler = [handler, codec, name](const uint8_t* binary_message,
                                                                 size_t message_size,
                                                                 BinaryReply binary_reply) {
      std::unique_ptr<T> message;
      try {
        message = codec->DecodeMessage(binary_message, message_size);
      } catch (...) {
        // A malformed custom value: a message that does not decode, like any other.
        message.reset();
      }
      if (!message) {
        internal::WriteErrorLine("Unable to decode message on channel " + name);
        binary_reply(nullptr, 0);
        return;
      }
      MessageReply<T> reply = [binary_reply = std::move(binary_reply), codec](const T& value) {
        std::unique_ptr<std::vector<uint8_t>> encoded = codec->EncodeMessage(value);
        binary_reply(encoded->data(), encoded->size());
      };
      handler(*message, reply);
    };
    messenger_->SetMessageHandler(name_, std::move(binary_handler));
  }

  const std::string& name() const { return name_; }

 private:
  BinaryMessenger* messenger_;
  std::string name_;
  const MessageCodec<T>* codec_;
};

}  // namespace flutter

#endif  // PLATFORM_FLUTTER_CLIENT_WRAPPER_BASIC_MESSAGE_CHANNEL_H_

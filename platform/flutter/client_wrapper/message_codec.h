#ifndef PLATFORM_FLUTTER_CLIENT_WRAPPER_MESSAGE_CODEC_H_
#define PLATFORM_FLUTTER_CLIENT_WRAPPER_MESSAGE_CODEC_H_

// Errors: decoders distrust their input (nesting limit, sizes checked before allocating) and
// fail softly; a handler that throws is contained at the messenger.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace flutter {

// Turns whole channel messages into values of type T and back. Codecs are immutable and
// shared; the channels that use one do not own it.
template <typename T>
class MessageCodec {
 public:
  MessageCodec() = default;
  virtual ~MessageCodec() = default;

  MessageCodec(const MessageCodec&) = delete;
  MessageCodec& operator=(const MessageCodec&) = delete;

  // Null when the bytes are not one well-formed message.
  [[nodiscard]] std::unique_ptr<T> DecodeMessage(const uint8_t* binary_message,
                                                 size_t message_size) const {
    return DecodeMessageInternal(binary_message, message_size);
  }
  [[nodiscard]] std::unique_ptr<T> DecodeMessage(const std::vector<uint8_t>& binary_message) const {
    return DecodeMessageInternal(binary_message.data(), binary_message.size());
  }

  std::unique_ptr<std::vector<uint8_t>> EncodeMessage(const T& message) const {
    return EncodeMessageInternal(message);
  }

 protected:
  virtual std::unique_ptr<T> DecodeMessageInternal(const uint8_t* binary_message,
                                                   size_t message_size) const = 0;
  virtual std::unique_ptr<std::vector<uint8_t>> EncodeMessageInternal(const T& message) const = 0;
};

}  // namespace flutter

#endif  // PLATFORM_FLUTTER_CLIENT_WRAPPER_MESSAGE_CODEC_H_

#ifndef PLATFORM_FLUTTER_CLIENT_WRAPPER_STANDARD_MESSAGE_CODEC_H_
#define PLATFORM_FLUTTER_CLIENT_WRAPPER_STANDARD_MESSAGE_CODEC_H_

// Errors: decoders distrust their input (nesting limit, sizes checked before allocating) and
// fail softly; a handler that throws is contained at the messenger.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/flutter/client_wrapper/encodable_value.h"
#include "platform/flutter/client_wrapper/message_codec.h"
#include "platform/flutter/client_wrapper/standard_codec_serializer.h"

namespace flutter {

// The standard message codec: a message is exactly one value written by a
// StandardCodecSerializer. There is one codec per serializer, created on first request and
// kept until the process ends, so channels can hold plain references to it.
//
// Decoding: an empty message is the null value (the Dart side sends null as no bytes). A
// message that fails to read, or that has bytes left after its value, decodes to null (no
// value). Exceptions that a serializer raises while building its custom values are not
// caught here; they reach the caller of DecodeMessage.
class StandardMessageCodec : public MessageCodec<EncodableValue> {
 public:
  // The codec of `serializer`, which must live until the process ends; null means the
  // serializer of the standard types only. Thread-safe.
  static const StandardMessageCodec& GetInstance(
      const StandardCodecSerializer* serializer = nullptr);

  ~StandardMessageCodec() override = default;

 protected:
  std::unique_ptr<EncodableValue> DecodeMessageInternal(const uint8_t* binary_message,
                                                        size_t message_size) const override;
  std::unique_ptr<std::vector<uint8_t>> EncodeMessageInternal(
      const EncodableValue& message) const override;

 private:
  explicit StandardMessageCodec(const StandardCodecSerializer* serializer)
      : serializer_(serializer) {}

  // The codec of `serializer`, made on first request.
  static const StandardMessageCodec& CodecOf(const StandardCodecSerializer* serializer);

  const StandardCodecSerializer* serializer_;
};

}  // namespace flutter

#endif  // PLATFORM_FLUTTER_CLIENT_WRAPPER_STANDARD_MESSAGE_CODEC_H_

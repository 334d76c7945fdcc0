#include "platform/flutter/client_wrapper/standard_message_codec.h"

#include <map>
#include <mutex>

#include "base/lock.h"
#include "base/no_destructor.h"
#include "platform/flutter/client_wrapper/byte_stream_reader.h"
#include "platform/flutter/client_wrapper/byte_stream_writer.h"

namespace flutter {
namespace {

constexpr size_t kInitialMessageCapacity = 512;

}  // namespace

const StandardMessageCodec& StandardMessageCodec::GetInstance(
    const StandardCodecSerializer* serializer) {
  if (serializer == nullptr || serializer == &StandardCodecSerializer::GetInstance()) {
    // The codec most callers ask for on every message: found once, without the lock after.
    static const StandardMessageCodec& standard = CodecOf(&StandardCodecSerializer::GetInstance());
    return standard;
  }
  return CodecOf(serializer);
}

const StandardMessageCodec& StandardMessageCodec::CodecOf(
    const StandardCodecSerializer* serializer) {
  // Never destroyed: channels and reply functions may still use a codec while static objects
  // are torn down at exit.
  struct Codecs {
    base::Lock mutex;
    std::map<const StandardCodecSerializer*, std::unique_ptr<StandardMessageCodec>> by_serializer
        GUARDED_BY(mutex);
  };
  static base::NoDestructor<Codecs> codecs;
  base::AutoLock lock(codecs->mutex);
  std::unique_ptr<StandardMessageCodec>& codec = codecs->by_serializer[serializer];
  if (codec == nullptr) codec.reset(new StandardMessageCodec(serializer));
  return *codec;
}

std::unique_ptr<EncodableValue> StandardMessageCodec::DecodeMessageInternal(
    const uint8_t* binary_message, size_t message_size) const {
  if (binary_message == nullptr || message_size == 0) return std::make_unique<EncodableValue>();
  ByteBufferStreamReader reader(binary_message, message_size);
  // Read straight into the value handed out, not into a local that is moved there.
  std::unique_ptr<EncodableValue> value(new EncodableValue(serializer_->ReadValue(&reader)));
  if (reader.failed() || reader.BytesRemaining() != 0) return nullptr;
  return value;
}

std::unique_ptr<std::vector<uint8_t>> StandardMessageCodec::EncodeMessageInternal(
    const EncodableValue& message) const {
  auto encoded = std::make_unique<std::vector<uint8_t>>();
  // Most channel messages fit: one allocation for the bytes instead of a growth step per
  // doubling.
  encoded->reserve(kInitialMessageCapacity);
  ByteBufferStreamWriter writer(encoded.get());
  serializer_->WriteValue(message, &writer);
  return encoded;
}

}  // namespace flutter

/*
 * Turns method calls into bytes and back, and wraps results and errors in envelopes, leaving the
 * form of each value to the serializer. The encoders fill a fresh vector through a stream writer;
 * the decoder reads a call's two values in the order in which EncodeMethodCall writes them, so
 * both must change together. Apart from the locked table in GetInstance, the methods share only
 * the serializer pointer.
 */
#include "platform/flutter/client_wrapper/standard_method_codec.h"

#include <map>
#include <mutex>

#include "base/lock.h"
#include "base/no_destructor.h"
#include "platform/flutter/client_wrapper/byte_stream_reader.h"
#include "platform/flutter/client_wrapper/byte_stream_writer.h"

namespace flutter {

const StandardMethodCodec& StandardMethodCodec::GetInstance(
    const StandardCodecSerializer* serializer) {
  // Replaced before the lookup, so that null and the default serializer lead to one codec, not
  // two.
  if (serializer == nullptr) serializer = &StandardCodecSerializer::GetInstance();
  static base::NoDestructor<base::Lock> mutex;
  static base::NoDestructor<std::map<const StandardCodecSerializer*, StandardMethodCodec*>> codecs;
  base::AutoLock lock(*mutex);
  // A new key gets a null slot, which the reference lets the code below fill in place while the
  // lock is held.
  StandardMethodCodec*& codec = (*codecs)[serializer];
  // Never destroyed, like the codecs of messages: channels hold plain pointers to it.
  if (codec == nullptr) codec = new StandardMethodCodec(serializer);
  return *codec;
}

std::unique_ptr<MethodCall> StandardMethodCodec::DecodeMethodCall(const uint8_t* message,
                                                                  size_t size) const {
  if (message == nullptr || size == 0) return nullptr;
  ByteBufferStreamReader reader(message, size);
  EncodableValue name = serializer_->ReadValue(&reader);
  const auto* method_name = std::get_if<std::string>(&name);
  // The name must be a string value: a message that starts with a number, say, gives null before
  // its arguments are read.
  if (reader.failed() || method_name == nullptr) return nullptr;
  EncodableValue arguments = serializer_->ReadValue(&reader);
  if (reader.failed() || reader.BytesRemaining() != 0) return nullptr;
  return std::make_unique<MethodCall>(MethodCall{*method_name, std::move(arguments)});
}

std::vector<uint8_t> StandardMethodCodec::EncodeMethodCall(const MethodCall& call) const {
  std::vector<uint8_t> bytes;
  ByteBufferStreamWriter writer(&bytes);
  serializer_->WriteValue(EncodableValue(call.method_name), &writer);
  serializer_->WriteValue(call.arguments, &writer);
  return bytes;
}

std::vector<uint8_t> StandardMethodCodec::EncodeSuccessEnvelope(
    const EncodableValue& result) const {
  std::vector<uint8_t> bytes;
  ByteBufferStreamWriter writer(&bytes);
  writer.WriteByte(0);
  serializer_->WriteValue(result, &writer);
  return bytes;
}

std::vector<uint8_t> StandardMethodCodec::EncodeErrorEnvelope(const std::string& code,
                                                              const std::string& message,
                                                              const EncodableValue& details) const {
  std::vector<uint8_t> bytes;
  ByteBufferStreamWriter writer(&bytes);
  writer.WriteByte(1);
  serializer_->WriteValue(EncodableValue(code), &writer);
  // An empty message goes out as null, while an empty code is still written as a string.
  serializer_->WriteValue(message.empty() ? EncodableValue() : EncodableValue(message), &writer);
  serializer_->WriteValue(details, &writer);
  return bytes;
}

}  // namespace flutter

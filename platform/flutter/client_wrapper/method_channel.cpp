/*
 * Turns raw messages on a named channel into method calls, and answers back into bytes. The
 * installed lambda decodes a message, then gives the handler the call and a result object that
 * owns the reply, so the handler may keep that object and answer after it has returned.
 */
#include "platform/flutter/client_wrapper/method_channel.h"

#include <utility>
#include <vector>

#include "platform/flutter/client_wrapper/standard_error.h"

namespace flutter {

void MethodResult::Success(const EncodableValue& result) {
  std::vector<uint8_t> bytes = codec_->EncodeSuccessEnvelope(result);
  reply_(bytes.data(), bytes.size());
}

void MethodResult::Error(const std::string& code, const std::string& message,
                         const EncodableValue& details) {
  std::vector<uint8_t> bytes = codec_->EncodeErrorEnvelope(code, message, details);
  reply_(bytes.data(), bytes.size());
}

void MethodResult::NotImplemented() { reply_(nullptr, 0); }

void MethodChannel::SetMethodCallHandler(MethodCallHandler handler) const {
  if (!handler) {
    messenger_->SetMessageHandler(name_, nullptr);
    return;
  }
  // Locals are captured instead of `this`, which would dangle once the channel object is gone. The
  // codec is only pointed to, so it must outlive the handler.
  const StandardMethodCodec* codec = codec_;
  std::string name = name_;
  messenger_->SetMessageHandler(name_, [handler = std::move(handler), codec, name](
                                           const uint8_t* message, size_t size, BinaryReply reply) {
    std::unique_ptr<MethodCall> call = codec->DecodeMethodCall(message, size);
    if (!call) {
      internal::WriteErrorLine("Unable to decode method call on channel " + name);
      reply(nullptr, 0);
      return;
    }
    handler(*call, std::make_unique<MethodResult>(std::move(reply), codec));
  });
}

}  // namespace flutter

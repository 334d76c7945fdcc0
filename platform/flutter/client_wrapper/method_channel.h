#ifndef PLATFORM_FLUTTER_CLIENT_WRAPPER_METHOD_CHANNEL_H_
#define PLATFORM_FLUTTER_CLIENT_WRAPPER_METHOD_CHANNEL_H_

// Errors: a call that does not decode, and a handler that throws, are contained at the messenger; a
// second answer is reported, not sent.

#include <functional>
#include <memory>
#include <string>

#include "platform/flutter/client_wrapper/binary_messenger.h"
#include "platform/flutter/client_wrapper/encodable_value.h"
#include "platform/flutter/client_wrapper/standard_method_codec.h"

namespace flutter {

// Answers one method call, once: a value, an error, or "not implemented" (the empty reply).
// A second answer is reported by the messenger's reply (see BinaryReply) and not sent. Any
// thread. A result destroyed without an answer sends nothing.
class MethodResult {
 public:
  MethodResult(BinaryReply reply, const StandardMethodCodec* codec)
      : reply_(std::move(reply)), codec_(codec) {}

  MethodResult(const MethodResult&) = delete;
  MethodResult& operator=(const MethodResult&) = delete;

  void Success(const EncodableValue& result = EncodableValue());
  void Error(const std::string& code, const std::string& message = std::string(),
             const EncodableValue& details = EncodableValue());
  void NotImplemented();

 private:
  BinaryReply reply_;
  const StandardMethodCodec* codec_;
};

using MethodCallHandler =
    std::function<void(const MethodCall& call, std::unique_ptr<MethodResult> result)>;

// A named channel whose messages are method calls. Like BasicMessageChannel, the object only
// sets the handler, which stays with the messenger; the messenger must outlive it. A message
// that is not a method call is answered with the empty reply after "Unable to decode method
// call on channel <name>" on standard error.
class MethodChannel {
 public:
  MethodChannel(BinaryMessenger* messenger, const std::string& name,
                const StandardMethodCodec* codec = &StandardMethodCodec::GetInstance())
      : messenger_(messenger), name_(name), codec_(codec) {}

  // Replaces the handler of this channel's name; an empty handler removes it.
  void SetMethodCallHandler(MethodCallHandler handler) const;

  const std::string& name() const { return name_; }

 private:
  BinaryMessenger* messenger_;
  std::string name_;
  const StandardMethodCodec* codec_;
};

}  // namespace flutter

#endif  // PLATFORM_FLUTTER_CLIENT_WRAPPER_METHOD_CHANNEL_H_

#ifndef PLATFORM_FLUTTER_CLIENT_WRAPPER_STANDARD_METHOD_CODEC_H_
#define PLATFORM_FLUTTER_CLIENT_WRAPPER_STANDARD_METHOD_CODEC_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/flutter/client_wrapper/encodable_value.h"
#include "platform/flutter/client_wrapper/standard_codec_serializer.h"

namespace flutter {

// One call of a method channel: the method's name and its arguments.
struct MethodCall {
  std::string method_name;
  EncodableValue arguments;
};

// The standard method codec, over a StandardCodecSerializer: a call is the method name (a
// string value) followed by the arguments (one value); a success envelope is the byte 0 and
// the result; an error envelope the byte 1, the code, the message (a string, or null) and the
// details. One codec per serializer, kept until the process ends; any thread.
//
// Errors: DecodeMethodCall returns null for bytes that are not exactly one call; encoding a
// custom value that the serializer does not know raises (see StandardCodecSerializer).
class StandardMethodCodec {
 public:
  static const StandardMethodCodec& GetInstance(
      const StandardCodecSerializer* serializer = nullptr);

  StandardMethodCodec(const StandardMethodCodec&) = delete;
  StandardMethodCodec& operator=(const StandardMethodCodec&) = delete;

  std::unique_ptr<MethodCall> DecodeMethodCall(const uint8_t* message, size_t size) const;
  std::vector<uint8_t> EncodeMethodCall(const MethodCall& call) const;
  std::vector<uint8_t> EncodeSuccessEnvelope(const EncodableValue& result) const;
  std::vector<uint8_t> EncodeErrorEnvelope(const std::string& code, const std::string& message,
                                           const EncodableValue& details) const;

 private:
  explicit StandardMethodCodec(const StandardCodecSerializer* serializer)
      : serializer_(serializer) {}

  const StandardCodecSerializer* serializer_;
};

}  // namespace flutter

#endif  // PLATFORM_FLUTTER_CLIENT_WRAPPER_STANDARD_METHOD_CODEC_H_

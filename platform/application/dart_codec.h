#ifndef PLATFORM_APPLICATION_DART_CODEC_H_
#define PLATFORM_APPLICATION_DART_CODEC_H_

// Errors: decoders distrust their input and fail softly: a record whose body is not a list yields
// no value.

#include <cstdint>

#include "platform/flutter/client_wrapper/encodable_value.h"
#include "platform/flutter/client_wrapper/standard_codec_serializer.h"
#include "platform/flutter/client_wrapper/standard_message_codec.h"

namespace tarvel_application {

// A record of a plugin's channel as the Dart side sees it: a custom type byte (128 and up)
// and the record's fields, which travel as one list value after the type byte.
struct DartRecord {
  uint8_t type;
  flutter::EncodableList fields;

  friend bool operator==(const DartRecord& a, const DartRecord& b) {
    return a.type == b.type && a.fields == b.fields;
  }
};

// The Dart side's codec of the Core plugin's channels: the standard codec, plus records of any
// custom type byte written and read as DartRecord values. A record whose body is not a list
// does not decode (the message yields no value). Stateless, one instance; any thread.
class DartRecordSerializer : public flutter::StandardCodecSerializer {
 public:
  static constexpr uint8_t kOptionsType = 129;
  static constexpr uint8_t kAppType = 130;

  static const DartRecordSerializer& Instance();
  static const flutter::StandardMessageCodec& Codec();

  void WriteValue(const flutter::EncodableValue& value,
                  flutter::ByteStreamWriter* stream) const override;

 protected:
  flutter::EncodableValue ReadValueOfType(uint8_t type,
                                          flutter::ByteStreamReader* stream) const override;
};

// The record inside `value`, or null.
const DartRecord* AsRecord(const flutter::EncodableValue& value);

}  // namespace tarvel_application

#endif  // PLATFORM_APPLICATION_DART_CODEC_H_

/*
 * Adds records to the standard message codec. Writing puts out the type byte and then the fields
 * as a list; reading turns type bytes from 128 up back into records and leaves lower ones to the
 * base class. Both directions recurse through the virtual functions, so records may sit inside
 * lists and other records.
 */
#include "platform/application/dart_codec.h"

#include <any>

#include "platform/flutter/client_wrapper/custom_encodable_value.h"

namespace tarvel_application {

const DartRecordSerializer& DartRecordSerializer::Instance() {
  static const DartRecordSerializer serializer;
  return serializer;
}

const flutter::StandardMessageCodec& DartRecordSerializer::Codec() {
  return flutter::StandardMessageCodec::GetInstance(&Instance());
}

void DartRecordSerializer::WriteValue(const flutter::EncodableValue& value,
                                      flutter::ByteStreamWriter* stream) const {
  if (const DartRecord* record = AsRecord(value)) {
    stream->WriteByte(record->type);
    WriteValue(flutter::EncodableValue(record->fields), stream);
    return;
  }
  StandardCodecSerializer::WriteValue(value, stream);
}

flutter::EncodableValue DartRecordSerializer::ReadValueOfType(
    uint8_t type, flutter::ByteStreamReader* stream) const {
  if (type < 128) return StandardCodecSerializer::ReadValueOfType(type, stream);
  flutter::EncodableValue body = ReadValue(stream);
  auto* fields = std::get_if<flutter::EncodableList>(&body);
  if (fields == nullptr) {
    // Returning null alone would look like a valid null value; failing the stream rejects the
    // whole message.
    stream->Fail();
    return flutter::EncodableValue();
  }
  return flutter::EncodableValue(
      flutter::CustomEncodableValue(DartRecord{type, std::move(*fields)}));
}

const DartRecord* AsRecord(const flutter::EncodableValue& value) {
  const auto* custom = std::get_if<flutter::CustomEncodableValue>(&value);
  if (custom == nullptr) return nullptr;
  // The pointer form of any_cast gives null, not an exception, when the custom value holds another
  // type.
  return std::any_cast<DartRecord>(&custom->value());
}

}  // namespace tarvel_application

#include "plugins/firebase_core/pigeon_internal_codec_serializer.h"

#include <any>
#include <typeinfo>
#include <variant>

#include "firebase/support/no_destructor.h"
#include "plugins/firebase_core/core_firebase_options.h"
#include "plugins/firebase_core/core_initialize_response.h"

namespace firebase_core_windows {

const PigeonInternalCodecSerializer& PigeonInternalCodecSerializer::SharedInstance() {
  // Never destroyed: the codec bound to it is kept until the process ends.
  static const firebase::NoDestructor<PigeonInternalCodecSerializer> instance;
  return *instance;
}

void PigeonInternalCodecSerializer::WriteValue(const flutter::EncodableValue& value,
                                               flutter::ByteStreamWriter* stream) const {
  if (const auto* custom = std::get_if<flutter::CustomEncodableValue>(&value)) {
    // Exact class identity: a class derived from a record is not that record on the wire.
    if (custom->type() == typeid(CoreFirebaseOptions)) {
      stream->WriteByte(kCoreFirebaseOptionsType);
      WriteValue(
          flutter::EncodableValue(std::any_cast<const CoreFirebaseOptions&>(*custom).ToFieldList()),
          stream);
      return;
    }
    if (custom->type() == typeid(CoreInitializeResponse)) {
      stream->WriteByte(kCoreInitializeResponseType);
      WriteValue(flutter::EncodableValue(
                     std::any_cast<const CoreInitializeResponse&>(*custom).ToFieldList()),
                 stream);
      return;
    }
  }
  flutter::StandardCodecSerializer::WriteValue(value, stream);
}

flutter::EncodableValue PigeonInternalCodecSerializer::ReadValueOfType(
    uint8_t type, flutter::ByteStreamReader* stream) const {
  if (type != kCoreFirebaseOptionsType && type != kCoreInitializeResponseType) {
    return flutter::StandardCodecSerializer::ReadValueOfType(type, stream);
  }
  flutter::EncodableValue fields = ReadValue(stream);
  // A body that could not be read at all is a message that does not decode, not a record of
  // the wrong shape.
  if (stream->failed()) return flutter::EncodableValue();
  const auto& list = std::get<flutter::EncodableList>(fields);
  if (type == kCoreFirebaseOptionsType) {
    return flutter::CustomEncodableValue(CoreFirebaseOptions::FromFieldList(list));
  }
  return flutter::CustomEncodableValue(CoreInitializeResponse::FromFieldList(list));
}

}  // namespace firebase_core_windows

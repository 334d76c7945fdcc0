#include "plugins/firebase_core/pigeon_internal_codec_serializer.h"

#include <algorithm>
#include <any>
#include <array>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>
#include <variant>

#include "base/no_destructor.h"
#include "plugins/firebase_core/core_firebase_options.h"
#include "plugins/firebase_core/core_initialize_response.h"

namespace firebase_core_windows {

const PigeonInternalCodecSerializer& PigeonInternalCodecSerializer::SharedInstance() {
  // Never destroyed: the codec bound to it is kept until the process ends.
  static const base::NoDestructor<PigeonInternalCodecSerializer> instance;
  return *instance;
}

void PigeonInternalCodecSerializer::WriteValue(const flutter::EncodableValue& value,
                                               flutter::ByteStreamWriter* stream) const {
  if (const auto* custom = std::get_if<flutter::CustomEncodableValue>(&value)) {
    // Exact class identity: a class derived from a record is not that record on the wire.
    if (custom->type() == typeid(CoreFirebaseOptions)) {
      WriteOptions(std::any_cast<const CoreFirebaseOptions&>(*custom), stream);
      return;
    }
    if (custom->type() == typeid(CoreInitializeResponse)) {
      WriteResponse(std::any_cast<const CoreInitializeResponse&>(*custom), stream);
      return;
    }
  }
  flutter::RecordCodecSerializer::WriteValue(value, stream);
}

// The records go out field by field, in the bytes their field lists (ToFieldList) would give
// as list values, without building those lists.

template <size_t... kIndex>
void PigeonInternalCodecSerializer::WriteOptionsFields(const CoreFirebaseOptions& options,
                                                       std::index_sequence<kIndex...>,
                                                       flutter::ByteStreamWriter* stream) const {
  WriteTextList({options.FieldText(kIndex)...}, stream);
}

void PigeonInternalCodecSerializer::WriteOptions(const CoreFirebaseOptions& options,
                                                 flutter::ByteStreamWriter* stream) const {
  stream->WriteByte(kCoreFirebaseOptionsType);
  WriteOptionsFields(options, std::make_index_sequence<CoreFirebaseOptions::kFieldCount>(), stream);
}

void PigeonInternalCodecSerializer::WriteResponse(const CoreInitializeResponse& response,
                                                  flutter::ByteStreamWriter* stream) const {
  stream->WriteByte(kCoreInitializeResponseType);
  WriteListStart(kResponseFieldCount, stream);
  WriteString(response.name(), stream);
  WriteOptions(response.options(), stream);
  if (const bool* flag = response.reserved_flag()) {
    WriteBool(*flag, stream);
  } else {
    WriteNull(stream);
  }
  // Keys and values may hold records themselves: each goes through WriteValue.
  const flutter::EncodableMap& constants = response.plugin_constants();
  WriteMapStart(constants.size(), stream);
  for (const auto& [key, constant] : constants) {
    WriteValue(key, stream);
    WriteValue(constant, stream);
  }
}

flutter::EncodableValue PigeonInternalCodecSerializer::ReadValueOfType(
    uint8_t type, flutter::ByteStreamReader* stream) const {
  if (type == kCoreFirebaseOptionsType) return ReadOptions(stream);
  if (type == kCoreInitializeResponseType) return ReadResponse(stream);
  return flutter::RecordCodecSerializer::ReadValueOfType(type, stream);
}

// A record's body is a list whose fields are read into place instead of into a list value of
// their own; fields past the record's are read and dropped. The outcome is the same as that of
// the record's FromFieldList over the whole list: a body that cannot be read at all is a
// message that does not decode (null), a body of the wrong shape raises.

flutter::EncodableValue PigeonInternalCodecSerializer::ReadOptions(
    flutter::ByteStreamReader* stream) const {
  // Built where the decoded value keeps it, so that its fourteen texts are never moved.
  flutter::EncodableValue value(std::in_place_type<flutter::CustomEncodableValue>,
                                std::in_place_type<CoreFirebaseOptions>, std::string(),
                                std::string(), std::string(), std::string());
  CoreFirebaseOptions& options =
      *std::get<flutter::CustomEncodableValue>(value).GetIf<CoreFirebaseOptions>();
  constexpr size_t kRequiredCount = CoreFirebaseOptions::kRequiredFieldCount;
  constexpr size_t kOptionsFieldCount = CoreFirebaseOptions::kFieldCount;
  std::string* texts[kOptionsFieldCount];
  for (size_t i = 0; i < kRequiredCount; ++i) {
    texts[i] = &(options.*CoreFirebaseOptions::kRequiredFields[i]);
  }
  for (size_t i = kRequiredCount; i < kOptionsFieldCount; ++i) {
    texts[i] = &(options.*CoreFirebaseOptions::kOptionalFields[i - kRequiredCount]).emplace();
  }
  TextField found[kOptionsFieldCount];
  flutter::EncodableValue other;
  std::optional<size_t> size = ReadTextList(stream, texts, found, kOptionsFieldCount, &other);
  if (stream->failed()) return flutter::EncodableValue();
  ThrowUnlessList(size, other);
  // The errors of FromFieldList: too few fields, then any field of the wrong kind, which
  // raises as asking for its text does.
  if (*size < kOptionsFieldCount) throw std::bad_variant_access();
  bool wrong_kind = false;
  for (size_t i = 0; i < kOptionsFieldCount; ++i) {
    if (i < kRequiredCount) {
      wrong_kind |= found[i] != TextField::kText;
      continue;
    }
    if (found[i] == TextField::kNull) {
      (options.*CoreFirebaseOptions::kOptionalFields[i - kRequiredCount]).reset();
    }
    wrong_kind |= found[i] == TextField::kOther;
  }
  if (wrong_kind) static_cast<void>(std::get<std::string>(flutter::EncodableValue()));
  return value;
}

flutter::EncodableValue PigeonInternalCodecSerializer::ReadResponse(
    flutter::ByteStreamReader* stream) const {
  std::array<flutter::EncodableValue, kResponseFieldCount> fields;
  flutter::EncodableValue other;
  std::optional<size_t> size = ReadFieldList(stream, &other, [&](size_t index, uint8_t type) {
    flutter::EncodableValue field = ReadValueOfType(type, stream);
    if (index < fields.size()) fields[index] = std::move(field);
  });
  if (stream->failed()) return flutter::EncodableValue();
  ThrowUnlessList(size, other);
  return flutter::CustomEncodableValue(
      CoreInitializeResponse::FromFields(fields.data(), std::min(*size, fields.size())));
}

void PigeonInternalCodecSerializer::ThrowUnlessList(const std::optional<size_t>& size,
                                                    const flutter::EncodableValue& other) {
  if (size) return;
  // Raises as asking the value for its list does.
  static_cast<void>(std::get<flutter::EncodableList>(other));
  throw std::bad_variant_access();
}

}  // namespace firebase_core_windows

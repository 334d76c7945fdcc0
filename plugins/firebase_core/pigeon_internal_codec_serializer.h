#ifndef PLUGINS_FIREBASE_CORE_PIGEON_INTERNAL_CODEC_SERIALIZER_H_
#define PLUGINS_FIREBASE_CORE_PIGEON_INTERNAL_CODEC_SERIALIZER_H_

// Errors: every message gets exactly one reply; exceptions become error envelopes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/flutter/client_wrapper/byte_stream_reader.h"
#include "platform/flutter/client_wrapper/byte_stream_writer.h"
#include "platform/flutter/client_wrapper/encodable_value.h"
#include "platform/flutter/client_wrapper/record_codec_serializer.h"

namespace base {
template <typename T>
class NoDestructor;
}  // namespace base

namespace firebase_core_windows {

class CoreFirebaseOptions;
class CoreInitializeResponse;

// Teaches the standard codec the Core plugin's two records: custom values holding exactly a
// CoreFirebaseOptions travel as type 129, exactly a CoreInitializeResponse as type 130, each
// followed by its field list as an ordinary list value. Everything else, including custom
// values of other classes (derived ones too), is the standard serializer's.
//
// Reading a record whose body is not a well-formed field list raises (see the records'
// FromFieldList); the codec lets that through to whoever decodes the message.
//
// Stateless; one process-wide instance, made on first use and never destroyed.
class PigeonInternalCodecSerializer : public flutter::RecordCodecSerializer {
 public:
  static constexpr uint8_t kCoreFirebaseOptionsType = 129;
  static constexpr uint8_t kCoreInitializeResponseType = 130;

  static const PigeonInternalCodecSerializer& SharedInstance();

  void WriteValue(const flutter::EncodableValue& value,
                  flutter::ByteStreamWriter* stream) const override;

 protected:
  flutter::EncodableValue ReadValueOfType(uint8_t type,
                                          flutter::ByteStreamReader* stream) const override;

 private:
  friend class base::NoDestructor<PigeonInternalCodecSerializer>;

  static constexpr size_t kResponseFieldCount = 4;

  PigeonInternalCodecSerializer() = default;

  void WriteOptions(const CoreFirebaseOptions& options, flutter::ByteStreamWriter* stream) const;
  template <size_t... kIndex>
  void WriteOptionsFields(const CoreFirebaseOptions& options, std::index_sequence<kIndex...>,
                          flutter::ByteStreamWriter* stream) const;
  void WriteResponse(const CoreInitializeResponse& response,
                     flutter::ByteStreamWriter* stream) const;
  // Read a record's body (its type byte read) and return the record as a custom value.
  flutter::EncodableValue ReadOptions(flutter::ByteStreamReader* stream) const;
  flutter::EncodableValue ReadResponse(flutter::ByteStreamReader* stream) const;
  // Raises std::bad_variant_access when a body was not a list (no `size`; `other` is what it
  // was instead).
  static void ThrowUnlessList(const std::optional<size_t>& size,
                              const flutter::EncodableValue& other);
};

}  // namespace firebase_core_windows

#endif  // PLUGINS_FIREBASE_CORE_PIGEON_INTERNAL_CODEC_SERIALIZER_H_

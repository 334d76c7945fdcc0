#ifndef PLATFORM_FLUTTER_CLIENT_WRAPPER_RECORD_CODEC_SERIALIZER_H_
#define PLATFORM_FLUTTER_CLIENT_WRAPPER_RECORD_CODEC_SERIALIZER_H_

// An extension of the wrapper for plugins that want it, outside the plain API: nothing in
// standard_codec_serializer.h depends on it.
//
// Errors: as the standard serializer's (decoders distrust their input and fail softly).

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/flutter/client_wrapper/byte_stream_reader.h"
#include "platform/flutter/client_wrapper/byte_stream_writer.h"
#include "platform/flutter/client_wrapper/encodable_value.h"
#include "platform/flutter/client_wrapper/standard_codec_serializer.h"

namespace flutter {

// A standard serializer for codec extensions whose custom values are records sent as their field
// lists: it writes a record's fields straight from the record and reads them straight into it,
// without a list value built in between, which is most of the cost of such a message. Every
// piece reads and writes exactly the bytes, values and failures that the standard serializer's
// ReadValue and WriteValue do for the same list. Stateless, like its base.
class RecordCodecSerializer : public StandardCodecSerializer {
 protected:
  // Writes exactly the bytes WriteValue writes for the same value; a list or map start is
  // followed by its `size` elements (maps: key, value, key, ...).
  void WriteNull(ByteStreamWriter* stream) const;
  void WriteBool(bool value, ByteStreamWriter* stream) const;
  void WriteString(std::string_view text, ByteStreamWriter* stream) const;
  // A list value of texts and nulls (null pointers), gathered into few writes.
  void WriteTextList(std::initializer_list<const std::string*> texts,
                     ByteStreamWriter* stream) const;
  void WriteListStart(size_t size, ByteStreamWriter* stream) const;
  void WriteMapStart(size_t size, ByteStreamWriter* stream) const;

  // Reads one complete value with the nesting count and the checks of ReadValue. When it is a
  // list, reads its size, then for each element its type byte (again as ReadValue does) and
  // calls `read_field(index, type)`, which must read the element's body (with ReadValueOfType
  // or ReadTextField); the list's size is returned. Any other value is stored in `*other` and
  // the result is empty. Once the reader has failed, whatever was read means nothing.
  template <typename ReadField>
  std::optional<size_t> ReadFieldList(ByteStreamReader* stream, EncodableValue* other,
                                      ReadField&& read_field) const {
    return ReadFieldList(
        stream, other,
        [](void* context, size_t index, uint8_t type, ByteStreamReader*) {
          (*static_cast<std::remove_reference_t<ReadField>*>(context))(index, type);
        },
        &read_field);
  }

  // What ReadTextField found.
  enum class TextField { kText, kNull, kOther };

  // Reads the body of a value of `type` (its type byte read) that a record expects to be a
  // text: a string goes to `*text`, null is only reported, any other value is read, dropped
  // and reported as kOther. The reader fails as ReadValueOfType would.
  TextField ReadTextField(uint8_t type, ByteStreamReader* stream, std::string* text) const;

  // ReadFieldList for a record whose fields are texts or nulls, each of the first `count`
  // elements read by ReadTextField into `*texts[index]`, with what it was in `found[index]`;
  // later elements are read and dropped.
  std::optional<size_t> ReadTextList(ByteStreamReader* stream, std::string* const* texts,
                                     TextField* found, size_t count, EncodableValue* other) const;

 private:
  using FieldReader = void (*)(void* context, size_t index, uint8_t type, ByteStreamReader* stream);
  std::optional<size_t> ReadFieldList(ByteStreamReader* stream, EncodableValue* other,
                                      FieldReader read_field, void* context) const;

  // Reads a list value as ReadValue would, each element's body by `read_element(index, type)`.
  template <typename ReadElement>
  std::optional<size_t> ReadListInPlace(ByteStreamReader* stream, EncodableValue* other,
                                        ReadElement&& read_element) const;
};

}  // namespace flutter

#endif  // PLATFORM_FLUTTER_CLIENT_WRAPPER_RECORD_CODEC_SERIALIZER_H_

#ifndef PLATFORM_FLUTTER_CLIENT_WRAPPER_STANDARD_CODEC_SERIALIZER_H_
#define PLATFORM_FLUTTER_CLIENT_WRAPPER_STANDARD_CODEC_SERIALIZER_H_

// Errors: decoders distrust their input (nesting limit, sizes checked before allocating) and
// fail softly; a handler that throws is contained at the messenger.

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

namespace flutter {

// Reads and writes single values in the standard wire format of platform channels: a type
// byte, then the body (little-endian throughout; sizes in one, three or five bytes; numbers
// in typed lists and doubles aligned from the start of the message).
//
// A codec extension derives from this class, writes its own custom values in `WriteValue`
// with a type byte from 128 up, reads them in `ReadValueOfType`, and hands everything else to
// the base class. The serializer is stateless; one instance serves every channel and thread.
//
// Reading treats the bytes as untrusted input. A truncated body, a size larger than the bytes
// left, an unknown type byte, or a value nested deeper than `kMaxNestingDepth` fails the
// reader (see ByteStreamReader) and yields null; nothing is allocated for a size that the
// remaining bytes cannot hold.
class StandardCodecSerializer {
 public:
  // The deepest nesting a read accepts: a top-level scalar has depth 1, each list, map or
  // custom value adds one for what it holds. Far beyond any message of this system, and low
  // enough that reading (and later destroying) the value stays well inside a thread's stack.
  static constexpr int kMaxNestingDepth = 64;

  StandardCodecSerializer() = default;
  virtual ~StandardCodecSerializer() = default;

  StandardCodecSerializer(const StandardCodecSerializer&) = delete;
  StandardCodecSerializer& operator=(const StandardCodecSerializer&) = delete;

  // The serializer of the standard types only.
  static const StandardCodecSerializer& GetInstance();

  // Reads one complete value, type byte and body. Returns null when the reader has failed (now
  // or before).
  EncodableValue ReadValue(ByteStreamReader* stream) const;

  // Writes one complete value. A custom value reaching this base class has no wire form:
  // raises std::invalid_argument, so that no message goes out with a value silently missing.
  virtual void WriteValue(const EncodableValue& value, ByteStreamWriter* stream) const;

 protected:
  // Reads the body of a value whose type byte has been read.
  virtual EncodableValue ReadValueOfType(uint8_t type, ByteStreamReader* stream) const;

  // Sizes of strings, lists and maps.
  size_t ReadSize(ByteStreamReader* stream) const {
    uint8_t byte = stream->NextByte();
    return byte < 254 ? byte : ReadLongSize(byte, stream);
  }
  void WriteSize(size_t size, ByteStreamWriter* stream) const;

  // For extensions that write a record's fields straight from the record instead of building
  // a list value first. Each writes exactly the bytes WriteValue writes for the same value; a
  // list or map start is followed by its `size` elements (maps: key, value, key, ...).
  void WriteNull(ByteStreamWriter* stream) const;
  void WriteBool(bool value, ByteStreamWriter* stream) const;
  void WriteString(std::string_view text, ByteStreamWriter* stream) const;
  // A list value of texts and nulls (null pointers), gathered into few writes.
  void WriteTextList(std::initializer_list<const std::string*> texts,
                     ByteStreamWriter* stream) const;
  void WriteListStart(size_t size, ByteStreamWriter* stream) const;
  void WriteMapStart(size_t size, ByteStreamWriter* stream) const;

  // For extensions that read a record's fields straight into the record instead of building
  // a list value first. Reads one complete value with the nesting count and the checks of
  // ReadValue. When it is a list, reads its size, then for each element its type byte (again
  // as ReadValue does) and calls `read_field(index, type)`, which must read the element's body
  // (with ReadValueOfType or ReadTextField); the list's size is returned. Any other value is
  // stored in `*other` and the result is empty. Once the reader has failed, whatever was read
  // means nothing.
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
  // The rest of a size whose first byte is 254 or 255.
  static size_t ReadLongSize(uint8_t byte, ByteStreamReader* stream);

  // ReadValueOfType, then null in place of a value that failed halfway.
  EncodableValue ReadCheckedValueOfType(uint8_t type, ByteStreamReader* stream) const;

  // Reads a list value as ReadValue would, each element's body by `read_element(index, type)`.
  template <typename ReadElement>
  std::optional<size_t> ReadListInPlace(ByteStreamReader* stream, EncodableValue* other,
                                        ReadElement&& read_element) const;

  using FieldReader = void (*)(void* context, size_t index, uint8_t type, ByteStreamReader* stream);
  std::optional<size_t> ReadFieldList(ByteStreamReader* stream, EncodableValue* other,
                                      FieldReader read_field, void* context) const;

  // Reads the size of a list whose type byte has been read, calls `start(size)` once the size
  // has been checked, then `read_element(index)` for each element while the reader is sound;
  // returns the size. An impossible size fails the reader.
  template <typename OnStart, typename ReadElement>
  std::optional<size_t> ReadListBody(ByteStreamReader* stream, OnStart&& start,
                                     ReadElement&& read_element) const;
};

}  // namespace flutter

#endif  // PLATFORM_FLUTTER_CLIENT_WRAPPER_STANDARD_CODEC_SERIALIZER_H_

/*
 * Reads and writes lists field by field, without building a list value. Both list readers go
 * through ReadListInPlace, which checks nesting, reads type bytes and leaves each element's body
 * to a callback. The writers emit type bytes and sizes through the shared wire helpers. Failure is
 * kept in the stream, so callers check it after reading.
 */
#include "platform/flutter/client_wrapper/record_codec_serializer.h"

#include <optional>
#include <string>

#include "platform/flutter/client_wrapper/standard_codec_internal.h"

namespace flutter {
namespace {

using internal::Chunk;
using internal::DepthGuard;
using internal::kFalse;
using internal::kList;
using internal::kMap;
using internal::kNull;
using internal::kString;
using internal::kTrue;
using internal::ReadByteRun;
using internal::ReadListElements;
using internal::WriteStart;
using internal::WriteStringValue;

}  // namespace

template <typename ReadElement>
std::optional<size_t> RecordCodecSerializer::ReadListInPlace(ByteStreamReader* stream,
                                                             EncodableValue* other,
                                                             ReadElement&& read_element) const {
  // The steps of ReadValue for the list, and for each of its elements, with the elements'
  // bodies read by `read_element` instead of into a list.
  if (stream->failed()) return std::nullopt;
  // The list and its elements are checked separately. With the count at kMaxNestingDepth - 1, an
  // empty list still reads, but a list of one element fails at that element.
  if (NestingDepth(stream) >= kMaxNestingDepth) {
    stream->Fail();
    return std::nullopt;
  }
  DepthGuard depth(NestingDepth(stream));
  uint8_t type = stream->NextByte();
  if (stream->failed()) return std::nullopt;
  // An empty result means either another value, now in `*other`, or a failed read; only the
  // stream's failed state tells them apart.
  if (type != kList) {
    *other = ReadValueOfType(type, stream);
    return std::nullopt;
  }
  // The size comes back even when an element fails midway, so it does not prove that all the
  // elements were read.
  return ReadListElements(
      ReadSize(stream), stream, [](size_t) {},
      [stream, &read_element](size_t index) {
        // An element is one level deeper than its list; `read_element` counts that level itself
        // before it reads anything that may nest.
        if (NestingDepth(stream) >= kMaxNestingDepth) {
          stream->Fail();
          return;
        }
        uint8_t element_type = stream->NextByte();
        if (stream->failed()) return;
        read_element(index, element_type);
      });
}

std::optional<size_t> RecordCodecSerializer::ReadFieldList(ByteStreamReader* stream,
                                                           EncodableValue* other,
                                                           FieldReader read_field,
                                                           void* context) const {
  return ReadListInPlace(stream, other, [stream, read_field, context](size_t index, uint8_t type) {
    // Counts the element's own level while its body is read, so that a list inside it meets the
    // same limit as in ReadValue.
    DepthGuard element_depth(NestingDepth(stream));
    read_field(context, index, type, stream);
  });
}

std::optional<size_t> RecordCodecSerializer::ReadTextList(ByteStreamReader* stream,
                                                          std::string* const* texts,
                                                          TextField* found, size_t count,
                                                          EncodableValue* other) const {
  // Fields the list is too short to hold stay kNull. With a count of 3 and a list of one text,
  // found[1] and found[2] are kNull and their texts are untouched.
  for (size_t i = 0; i < count; ++i) found[i] = TextField::kNull;
  return ReadListInPlace(stream, other, [&](size_t index, uint8_t type) {
    // The index test comes first because `texts` and `found` have only `count` entries, while the
    // sender chooses the list's length.
    if (index < count && (type == kString || type == kNull)) {
      // Nothing nests in a text: no level to count.
      found[index] = ReadTextField(type, stream, texts[index]);
      return;
    }
    DepthGuard element_depth(NestingDepth(stream));
    // The body must be consumed even though its value is dropped; otherwise the next type byte
    // would be taken from the middle of it.
    static_cast<void>(ReadValueOfType(type, stream));
    if (index < count) found[index] = TextField::kOther;
  });
}

RecordCodecSerializer::TextField RecordCodecSerializer::ReadTextField(uint8_t type,
                                                                      ByteStreamReader* stream,
                                                                      std::string* text) const {
  if (type == kNull) return TextField::kNull;
  if (type != kString) {
    static_cast<void>(ReadValueOfType(type, stream));
    return TextField::kOther;
  }
  size_t size = ReadSize(stream);
  // Checked before the string is allocated, so a huge claimed size costs no memory. This failure
  // also returns kOther, which alone therefore does not mean a sound value of another type.
  if (stream->failed() || size > stream->Remaining()) {
    stream->Fail();
    return TextField::kOther;
  }
  *text = ReadByteRun<std::string>(size, stream);
  return TextField::kText;
}

void RecordCodecSerializer::WriteNull(ByteStreamWriter* stream) const { stream->WriteByte(kNull); }

void RecordCodecSerializer::WriteBool(bool value, ByteStreamWriter* stream) const {
  stream->WriteByte(value ? kTrue : kFalse);
}

void RecordCodecSerializer::WriteString(std::string_view text, ByteStreamWriter* stream) const {
  WriteStringValue(text, stream);
}

void RecordCodecSerializer::WriteTextList(std::initializer_list<const std::string*> texts,
                                          ByteStreamWriter* stream) const {
  // For "ab" and a null pointer, the chunk gathers 7 bytes: list, 2, string, 2, 'a', 'b', null.
  // They reach the stream in one write.
  Chunk chunk(stream);
  chunk.Header(kList, texts.size());
  for (const std::string* text : texts) {
    if (text == nullptr) {
      chunk.Byte(kNull);
    } else {
      chunk.Header(kString, text->size());
      chunk.Bytes(reinterpret_cast<const uint8_t*>(text->data()), text->size());
    }
  }
  chunk.Flush();
}

// Nothing counts the values that follow, so the caller must write exactly `size` of them or the
// reader will misread the rest.
void RecordCodecSerializer::WriteListStart(size_t size, ByteStreamWriter* stream) const {
  WriteStart(kList, size, stream);
}

// `size` counts pairs: a map of 2 is followed by four values.
void RecordCodecSerializer::WriteMapStart(size_t size, ByteStreamWriter* stream) const {
  WriteStart(kMap, size, stream);
}

}  // namespace flutter

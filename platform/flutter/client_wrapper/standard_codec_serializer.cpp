#include "platform/flutter/client_wrapper/standard_codec_serializer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "base/no_destructor.h"
#include "platform/flutter/client_wrapper/byte_order.h"
#include "platform/flutter/client_wrapper/standard_codec_internal.h"

namespace flutter {
namespace {

using internal::DepthGuard;
using internal::kFalse;
using internal::kFloat32List;
using internal::kFloat64;
using internal::kFloat64List;
using internal::kInt32;
using internal::kInt32List;
using internal::kInt64;
using internal::kInt64List;
using internal::kList;
using internal::kMap;
using internal::kNull;
using internal::kString;
using internal::kTrue;
using internal::kUInt8List;
using internal::ReadByteRun;
using internal::ReadListElements;
using internal::WriteSizeTo;
using internal::WriteStart;
using internal::WriteStringValue;

// The allowance for list reservations of even the smallest message (see ReadValue).
constexpr size_t kMinReservableBytes = 1024;

// Whether `serializer` is the standard serializer itself, not an extension of it.
bool IsStandard(const StandardCodecSerializer& serializer) {
  return typeid(serializer) == typeid(StandardCodecSerializer);
}

template <typename T>
T ReadElement(ByteStreamReader* stream) {
  if constexpr (std::is_same_v<T, int32_t>) {
    return stream->ReadInt32();
  } else if constexpr (std::is_same_v<T, int64_t>) {
    return stream->ReadInt64();
  } else if constexpr (std::is_same_v<T, float>) {
    return stream->ReadFloat();
  } else {
    return stream->ReadDouble();
  }
}

template <typename T>
void WriteElement(T value, ByteStreamWriter* stream) {
  if constexpr (std::is_same_v<T, int32_t>) {
    stream->WriteInt32(value);
  } else if constexpr (std::is_same_v<T, int64_t>) {
    stream->WriteInt64(value);
  } else if constexpr (std::is_same_v<T, float>) {
    stream->WriteFloat(value);
  } else {
    stream->WriteDouble(value);
  }
}

// Reads a typed number list: size, padding to the element size, elements.
template <typename T>
std::vector<T> ReadNumberList(size_t size, ByteStreamReader* stream) {
  stream->NextAlignment(sizeof(T));
  if (stream->failed() || size > stream->Remaining() / sizeof(T)) {
    stream->Fail();
    return {};
  }
  if constexpr (kHostIsLittleEndian) {
    if (const uint8_t* bytes = stream->NextBytes(size * sizeof(T))) {
      // The elements are already in memory order: one copy into numbers that exist. (Copying
      // straight from the wire into a fresh vector would save the zero fill, but only by
      // reading the message's bytes as numbers that were never made there.)
      std::vector<T> list(size);
      if (size > 0) std::memcpy(list.data(), bytes, size * sizeof(T));
      return list;
    }
    if (stream->failed()) return {};
  }
  std::vector<T> list;
  list.reserve(size);
  for (size_t i = 0; i < size; ++i) list.push_back(ReadElement<T>(stream));
  return list;
}

}  // namespace

const StandardCodecSerializer& StandardCodecSerializer::GetInstance() {
  // Never destroyed, like the codec bound to it (standard_message_codec.cpp).
  static const base::NoDestructor<StandardCodecSerializer> instance;
  return *instance;
}

EncodableValue StandardCodecSerializer::ReadValue(ByteStreamReader* stream) const {
  if (stream->failed()) return EncodableValue();
  if (stream->depth_ >= kMaxNestingDepth) {
    stream->Fail();
    return EncodableValue();
  }
  // Room reserved for list elements ahead of reading them comes from one allowance per
  // message, half its size in bytes (at least enough for the lists of a small message), so
  // that sizes claimed at every level of nesting cannot together reserve more than the message
  // itself is. Lists beyond it grow as they decode.
  if (stream->depth_ == 0) {
    stream->reservable_ = std::max(stream->Remaining() / 2, kMinReservableBytes);
  }
  DepthGuard depth(stream->depth_);
  uint8_t type = stream->NextByte();
  if (stream->failed()) return EncodableValue();
  return ReadCheckedValueOfType(type, stream);
}

EncodableValue StandardCodecSerializer::ReadCheckedValueOfType(uint8_t type,
                                                               ByteStreamReader* stream) const {
  // One named result, so that it is built in place and never moved on the way out.
  EncodableValue value = ReadValueOfType(type, stream);
  // A value that failed halfway is not handed on, not even in part.
  if (stream->failed()) value = EncodableValue();
  return value;
}

EncodableValue StandardCodecSerializer::ReadValueOfType(uint8_t type,
                                                        ByteStreamReader* stream) const {
  auto read_text = [this, stream]() {
    size_t size = ReadSize(stream);
    if (stream->failed() || size > stream->Remaining()) {
      stream->Fail();
      return EncodableValue();
    }
    if (const uint8_t* bytes = size > 0 ? stream->NextBytes(size) : nullptr) {
      // The text made in its place in the value, in one copy.
      return EncodableValue(std::in_place_type<std::string>, reinterpret_cast<const char*>(bytes),
                            size);
    }
    return EncodableValue(ReadByteRun<std::string>(size, stream));
  };
  // An element of a list or map: ReadValue's steps but for the nesting count and its check,
  // which are the same for every element and taken once for all of them (below). A value that
  // fails halfway is left as it is: the message's top-level read gives null. Only a codec
  // extension can read a standard type its own way, so the standard serializer itself
  // (`standard`) reads texts and numbers right here and the rest without a virtual call. The
  // number cases repeat those of the switch below on purpose: reading both through one shared
  // function gives back almost half of what this path saves a 1,000-entry map's decode.
  auto read_element = [this, stream, &read_text](bool standard) FLUTTER_INTERNAL_ALWAYS_INLINE {
    uint8_t element_type = stream->NextByte();
    if (stream->failed()) return EncodableValue();
    if (!standard) return ReadValueOfType(element_type, stream);
    switch (element_type) {
      case kString:
        return read_text();
      case kInt32:
        return EncodableValue(stream->ReadInt32());
      case kInt64:
        return EncodableValue(stream->ReadInt64());
      case kFloat64:
        stream->NextAlignment(8);
        return EncodableValue(stream->ReadDouble());
      default:
        return StandardCodecSerializer::ReadValueOfType(element_type, stream);
    }
  };
  switch (type) {
    case kNull:
      return EncodableValue();
    case kTrue:
      return EncodableValue(true);
    case kFalse:
      return EncodableValue(false);
    case kInt32:
      return EncodableValue(stream->ReadInt32());
    case kInt64:
      return EncodableValue(stream->ReadInt64());
    case kFloat64:
      stream->NextAlignment(8);
      return EncodableValue(stream->ReadDouble());
    case kString:
      return read_text();
    case kUInt8List: {
      size_t size = ReadSize(stream);
      if (stream->failed() || size > stream->Remaining()) break;
      return EncodableValue(ReadByteRun<std::vector<uint8_t>>(size, stream));
    }
    case kInt32List:
      return EncodableValue(ReadNumberList<int32_t>(ReadSize(stream), stream));
    case kInt64List:
      return EncodableValue(ReadNumberList<int64_t>(ReadSize(stream), stream));
    case kFloat32List:
      return EncodableValue(ReadNumberList<float>(ReadSize(stream), stream));
    case kFloat64List:
      return EncodableValue(ReadNumberList<double>(ReadSize(stream), stream));
    case kList: {
      EncodableList list;
      std::optional<DepthGuard> depth;
      const bool standard = IsStandard(*this);
      ReadListElements(
          ReadSize(stream), stream,
          [&list, &depth, stream](size_t size) {
            // Room from the message's allowance (see ReadValue), never from the claim alone.
            size_t room = std::min(size, stream->reservable_ / sizeof(EncodableValue));
            stream->reservable_ -= room * sizeof(EncodableValue);
            list.reserve(room);
            // Each element one level deeper than the list, as ReadValue would count it.
            if (size == 0) return;
            if (stream->depth_ >= kMaxNestingDepth) {
              stream->Fail();
              return;
            }
            depth.emplace(stream->depth_);
          },
          [&list, &read_element, standard](size_t) { list.push_back(read_element(standard)); });
      return EncodableValue(std::move(list));
    }
    case kMap: {
      // Every entry takes at least two type bytes.
      size_t size = ReadSize(stream);
      if (stream->failed() || size > stream->Remaining() / 2) break;
      EncodableMap map;
      if (size == 0) return EncodableValue(std::move(map));
      // Each key and value one level deeper than the map, as ReadValue would count them.
      if (stream->depth_ >= kMaxNestingDepth) break;
      DepthGuard depth(stream->depth_);
      const bool standard = IsStandard(*this);
      for (size_t i = 0; i < size && !stream->failed(); ++i) {
        // Writers send keys in ascending order: with the end as the hint each place is found
        // with one comparison, and only a key out of order is searched for. The value is read
        // straight into its entry; a repeated key keeps its last value, as an assignment per
        // entry would.
        auto entry = map.emplace_hint(map.end(), read_element(standard), EncodableValue());
        entry->second = read_element(standard);
      }
      return EncodableValue(std::move(map));
    }
    default:
      break;
  }
  stream->Fail();
  return EncodableValue();
}

size_t StandardCodecSerializer::ReadLongSize(uint8_t byte, ByteStreamReader* stream) {
  if (byte == standard_wire::kSize16) {
    uint8_t bytes[2];
    stream->ReadBytes(bytes, 2);
    return static_cast<size_t>(bytes[0]) | static_cast<size_t>(bytes[1]) << 8;
  }
  return static_cast<uint32_t>(stream->ReadInt32());
}

void StandardCodecSerializer::WriteSize(size_t size, ByteStreamWriter* stream) const {
  WriteSizeTo(size, stream);
}

void StandardCodecSerializer::WriteValue(const EncodableValue& value,
                                         ByteStreamWriter* stream) const {
  std::visit(
      [this, stream](const auto& content) {
        using T = std::decay_t<decltype(content)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          stream->WriteByte(kNull);
        } else if constexpr (std::is_same_v<T, bool>) {
          stream->WriteByte(content ? kTrue : kFalse);
        } else if constexpr (std::is_same_v<T, int32_t>) {
          stream->WriteByte(kInt32);
          stream->WriteInt32(content);
        } else if constexpr (std::is_same_v<T, int64_t>) {
          stream->WriteByte(kInt64);
          stream->WriteInt64(content);
        } else if constexpr (std::is_same_v<T, double>) {
          stream->WriteByte(kFloat64);
          stream->WriteAlignment(8);
          stream->WriteDouble(content);
        } else if constexpr (std::is_same_v<T, std::string>) {
          WriteStringValue(content, stream);
        } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
          stream->WriteByte(kUInt8List);
          WriteSize(content.size(), stream);
          stream->WriteBytes(content.data(), content.size());
        } else if constexpr (std::is_same_v<T, EncodableList>) {
          WriteStart(kList, content.size(), stream);
          for (const EncodableValue& element : content) WriteValue(element, stream);
        } else if constexpr (std::is_same_v<T, EncodableMap>) {
          WriteStart(kMap, content.size(), stream);
          for (const auto& entry : content) {
            WriteValue(entry.first, stream);
            WriteValue(entry.second, stream);
          }
        } else if constexpr (std::is_same_v<T, CustomEncodableValue>) {
          throw std::invalid_argument(std::string("No wire form for a custom value of type ") +
                                      content.type().name() +
                                      ": custom values need a serializer that knows them");
        } else {
          // Typed number lists.
          using Element = typename T::value_type;
          uint8_t type = std::is_same_v<Element, int32_t>   ? kInt32List
                         : std::is_same_v<Element, int64_t> ? kInt64List
                         : std::is_same_v<Element, float>   ? kFloat32List
                                                            : kFloat64List;
          stream->WriteByte(type);
          WriteSize(content.size(), stream);
          stream->WriteAlignment(sizeof(Element));
          if constexpr (kHostIsLittleEndian) {
            // The elements are already in wire order: one copy.
            if (!content.empty()) {
              stream->WriteBytes(reinterpret_cast<const uint8_t*>(content.data()),
                                 content.size() * sizeof(Element));
            }
          } else {
            for (Element element : content) WriteElement(element, stream);
          }
        }
      },
      value.variant());
}

}  // namespace flutter

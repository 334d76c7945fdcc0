#include "platform/flutter/client_wrapper/byte_stream_reader.h"

#include <cstring>

#include "platform/flutter/client_wrapper/byte_order.h"

namespace flutter {
namespace {

template <typename T>
T ReadLittleEndian(ByteStreamReader* reader) {
  uint8_t bytes[sizeof(T)];
  if (const uint8_t* in_place =
          reader->Remaining() >= sizeof(T) ? reader->NextBytes(sizeof(T)) : nullptr) {
    std::memcpy(bytes, in_place, sizeof(T));
  } else {
    reader->ReadBytes(bytes, sizeof(T));
  }
  if constexpr (kHostIsLittleEndian) {
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
  }
  uint64_t bits = 0;
  for (size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
  T value;
  if constexpr (sizeof(T) == 4) {
    uint32_t narrow = static_cast<uint32_t>(bits);
    std::memcpy(&value, &narrow, sizeof(T));
  } else {
    std::memcpy(&value, &bits, sizeof(T));
  }
  return value;
}

}  // namespace

int32_t ByteStreamReader::ReadInt32() { return ReadLittleEndian<int32_t>(this); }
int64_t ByteStreamReader::ReadInt64() { return ReadLittleEndian<int64_t>(this); }
float ByteStreamReader::ReadFloat() { return ReadLittleEndian<float>(this); }
double ByteStreamReader::ReadDouble() { return ReadLittleEndian<double>(this); }

ByteBufferStreamReader::ByteBufferStreamReader(const uint8_t* bytes, size_t size) {
  if (bytes == nullptr) return;
  begin_ = bytes;
  next_ = bytes;
  end_ = bytes + size;
}

uint8_t ByteBufferStreamReader::ReadByte() {
  if (next_ == end_) {
    Fail();
    return 0;
  }
  return *next_++;
}

void ByteBufferStreamReader::ReadBytes(uint8_t* buffer, size_t length) {
  if (length > BytesRemaining()) {
    Fail();
    next_ = end_;
    std::memset(buffer, 0, length);
    return;
  }
  if (length > 0) std::memcpy(buffer, next_, length);
  next_ += length;
}

const uint8_t* ByteBufferStreamReader::ReadContiguous(size_t length) {
  if (length > BytesRemaining()) {
    Fail();
    next_ = end_;
    return nullptr;
  }
  const uint8_t* start = next_;
  next_ += length;
  return start;
}

void ByteBufferStreamReader::ReadAlignment(uint8_t alignment) {
  if (alignment == 0) return;
  size_t position = static_cast<size_t>(next_ - begin_);
  size_t padding = (alignment - position % alignment) % alignment;
  if (padding > BytesRemaining()) {
    Fail();
    next_ = end_;
    return;
  }
  next_ += padding;
}

}  // namespace flutter

#include "platform/flutter/client_wrapper/byte_stream_reader.h"

#include <cstring>

#include "platform/flutter/client_wrapper/byte_order.h"

namespace flutter {
namespace {

template <typename T>
T ReadLittleEndian(ByteStreamReader* reader) {
  uint8_t bytes[sizeof(T)];
  reader->ReadBytes(bytes, sizeof(T));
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

ByteBufferStreamReader::ByteBufferStreamReader(const uint8_t* bytes, size_t size)
    : bytes_(bytes), size_(bytes == nullptr ? 0 : size) {}

uint8_t ByteBufferStreamReader::ReadByte() {
  if (position_ >= size_) {
    Fail();
    return 0;
  }
  return bytes_[position_++];
}

void ByteBufferStreamReader::ReadBytes(uint8_t* buffer, size_t length) {
  if (length > size_ - position_) {
    Fail();
    position_ = size_;
    std::memset(buffer, 0, length);
    return;
  }
  if (length > 0) std::memcpy(buffer, bytes_ + position_, length);
  position_ += length;
}

const uint8_t* ByteBufferStreamReader::ReadContiguous(size_t length) {
  if (length > size_ - position_) {
    Fail();
    position_ = size_;
    return nullptr;
  }
  const uint8_t* start = bytes_ + position_;
  position_ += length;
  return start;
}

void ByteBufferStreamReader::ReadAlignment(uint8_t alignment) {
  if (alignment == 0) return;
  size_t padding = (alignment - position_ % alignment) % alignment;
  if (padding > size_ - position_) {
    Fail();
    position_ = size_;
    return;
  }
  position_ += padding;
}

}  // namespace flutter

/*
 * Bounds-checked reads over one message buffer, sharing the position `next_` with the base class's
 * in-place reads. A read that would pass the end fails the reader and leaves it there.
 */
#include "platform/flutter/client_wrapper/byte_stream_reader.h"

#include <cstring>

namespace flutter {

ByteBufferStreamReader::ByteBufferStreamReader(const uint8_t* bytes, size_t size) {
  // The three pointers stay null, so `size` is ignored and no bytes remain.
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
  // The outer modulo drops a full step: with alignment 8, position 5 skips 3 bytes and position 8
  // none.
  size_t padding = (alignment - position % alignment) % alignment;
  if (padding > BytesRemaining()) {
    Fail();
    next_ = end_;
    return;
  }
  next_ += padding;
}

}  // namespace flutter

/*
 * Turns numbers into little-endian bytes and passes them to the virtual WriteBytes, which the
 * buffer writer implements by appending. Number writes add no padding, so WriteAlignment has to
 * come first where the format needs it.
 */
#include "platform/flutter/client_wrapper/byte_stream_writer.h"

#include <cstring>

#include "platform/flutter/client_wrapper/byte_order.h"

namespace flutter {
namespace {

template <typename T>
void WriteLittleEndian(ByteStreamWriter* writer, T value) {
  if constexpr (kHostIsLittleEndian) {
    writer->WriteBytes(reinterpret_cast<const uint8_t*>(&value), sizeof(T));
    return;
  }
  uint64_t bits = 0;
  if constexpr (sizeof(T) == 4) {
    // Copying four bytes straight into `bits` would fill its high half on a big-endian host.
    uint32_t narrow;
    std::memcpy(&narrow, &value, sizeof(T));
    bits = narrow;
  } else {
    std::memcpy(&bits, &value, sizeof(T));
  }
  uint8_t bytes[sizeof(T)];
  // Lowest byte first, whatever the host's order: 0x01020304 becomes 04 03 02 01.
  for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
  writer->WriteBytes(bytes, sizeof(T));
}

}  // namespace

void ByteStreamWriter::WriteInt32(int32_t value) { WriteLittleEndian(this, value); }
void ByteStreamWriter::WriteInt64(int64_t value) { WriteLittleEndian(this, value); }
void ByteStreamWriter::WriteFloat(float value) { WriteLittleEndian(this, value); }
void ByteStreamWriter::WriteDouble(double value) { WriteLittleEndian(this, value); }

void ByteBufferStreamWriter::WriteBytes(const uint8_t* bytes, size_t length) {
  if (length > 0) buffer_->insert(buffer_->end(), bytes, bytes + length);
}

void ByteBufferStreamWriter::WriteAlignment(uint8_t alignment) {
  if (alignment == 0) return;
  // With alignment 4, a buffer of 5 bytes gets 3 zeros and one of 8 none.
  size_t padding = (alignment - buffer_->size() % alignment) % alignment;
  if (padding > 0) buffer_->insert(buffer_->end(), padding, 0);
}

}  // namespace flutter

#ifndef PLATFORM_FLUTTER_CLIENT_WRAPPER_STANDARD_CODEC_INTERNAL_H_
#define PLATFORM_FLUTTER_CLIENT_WRAPPER_STANDARD_CODEC_INTERNAL_H_

// The pieces of the standard wire format that the standard serializer and the extension for
// records (record_codec_serializer.h) both read and write with. Internal to the wrapper: no
// public header includes it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/flutter/client_wrapper/byte_stream_reader.h"
#include "platform/flutter/client_wrapper/byte_stream_writer.h"
#include "platform/flutter/embedder/standard_wire.h"

// Asks GCC and Clang to inline a hot helper of the decoder whatever their size estimates say.
#if defined(__GNUC__)
#define FLUTTER_INTERNAL_ALWAYS_INLINE __attribute__((always_inline))
#else
#define FLUTTER_INTERNAL_ALWAYS_INLINE
#endif

namespace flutter {
namespace internal {

// The type bytes of the wire.
using standard_wire::kFalse;
using standard_wire::kFloat32List;
using standard_wire::kFloat64;
using standard_wire::kFloat64List;
using standard_wire::kInt32;
using standard_wire::kInt32List;
using standard_wire::kInt64;
using standard_wire::kInt64List;
using standard_wire::kList;
using standard_wire::kMap;
using standard_wire::kNull;
using standard_wire::kString;
using standard_wire::kTrue;
using standard_wire::kUInt8List;
using standard_wire::Type;

// Reads `size` bytes (already checked against what remains) into a container of bytes.
template <typename Bytes>
Bytes ReadByteRun(size_t size, ByteStreamReader* stream) {
  if (size == 0) return Bytes();
  if (const uint8_t* bytes = stream->NextBytes(size)) {
    if constexpr (std::is_same_v<Bytes, std::string>) {
      // From characters, so that the text is copied in one piece, not byte by byte.
      return Bytes(reinterpret_cast<const char*>(bytes), size);
    } else {
      return Bytes(bytes, bytes + size);
    }
  }
  if (stream->failed()) return Bytes();
  Bytes run(size, 0);
  stream->ReadBytes(reinterpret_cast<uint8_t*>(&run[0]), size);
  return run;
}

inline constexpr size_t kMaxSizeBytes = 5;

// Puts the wire form of a size (one, three or five bytes) at `bytes` and returns its length.
inline size_t EncodeSize(size_t size, uint8_t* bytes) {
  if (size < standard_wire::kSize16) {
    bytes[0] = static_cast<uint8_t>(size);
    return 1;
  }
  if (size <= 0xFFFF) {
    bytes[0] = standard_wire::kSize16;
    bytes[1] = static_cast<uint8_t>(size);
    bytes[2] = static_cast<uint8_t>(size >> 8);
    return 3;
  }
  if (size > 0xFFFFFFFFu) throw std::length_error("Value too large for the standard message codec");
  bytes[0] = standard_wire::kSize32;
  for (int i = 0; i < 4; ++i) bytes[1 + i] = static_cast<uint8_t>(size >> (8 * i));
  return 5;
}

// Gathers small pieces of a value and hands them to the writer in few calls: a call per
// byte costs more than the byte, since each call updates the writer's buffer through memory.
// Only for pieces that need no alignment, which depends on the writer's position.
class Chunk {
 public:
  explicit Chunk(ByteStreamWriter* stream) : stream_(stream) {}
  Chunk(const Chunk&) = delete;
  Chunk& operator=(const Chunk&) = delete;

  void Byte(uint8_t byte) {
    if (used_ == sizeof(bytes_)) Flush();
    bytes_[used_++] = byte;
  }
  void Header(uint8_t type, size_t size) {
    if (sizeof(bytes_) - used_ < 1 + kMaxSizeBytes) Flush();
    bytes_[used_++] = type;
    used_ += EncodeSize(size, bytes_ + used_);
  }
  void Bytes(const uint8_t* bytes, size_t length) {
    if (length > sizeof(bytes_) - used_) {
      Flush();
      if (length > sizeof(bytes_)) {
        stream_->WriteBytes(bytes, length);
        return;
      }
    }
    if (length > 0) std::memcpy(bytes_ + used_, bytes, length);
    used_ += length;
  }
  // Writes what is gathered; the owner calls it last (not the destructor, since writing may
  // raise).
  void Flush() {
    if (used_ > 0) stream_->WriteBytes(bytes_, used_);
    used_ = 0;
  }

 private:
  ByteStreamWriter* stream_;
  uint8_t bytes_[256];
  size_t used_ = 0;
};

// Keeps the reader's nesting count right however the read of a nested value ends.
class DepthGuard {
 public:
  explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
  ~DepthGuard() { --depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  int& depth_;
};

inline void WriteSizeTo(size_t size, ByteStreamWriter* stream) {
  if (size < standard_wire::kSize16) {
    stream->WriteByte(static_cast<uint8_t>(size));
    return;
  }
  uint8_t bytes[kMaxSizeBytes];
  stream->WriteBytes(bytes, EncodeSize(size, bytes));
}

inline void WriteStringValue(std::string_view text, ByteStreamWriter* stream) {
  uint8_t header[1 + kMaxSizeBytes] = {kString};
  stream->WriteBytes(header, 1 + EncodeSize(text.size(), header + 1));
  stream->WriteBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The type byte and size that begin a list or a map.
inline void WriteStart(uint8_t type, size_t size, ByteStreamWriter* stream) {
  stream->WriteByte(type);
  WriteSizeTo(size, stream);
}

// The elements of a list whose type byte and size have been read: checks the size, calls
// `start(size)` once it is known to be possible, then `read_element(index)` for each element
// while the reader is sound; returns the size. An impossible size fails the reader.
template <typename OnStart, typename ReadElement>
std::optional<size_t> ReadListElements(size_t size, ByteStreamReader* stream, OnStart&& start,
                                       ReadElement&& read_element) {
  // Every element takes at least its type byte.
  if (stream->failed() || size > stream->Remaining()) {
    stream->Fail();
    return std::nullopt;
  }
  start(size);
  for (size_t i = 0; i < size && !stream->failed(); ++i) read_element(i);
  return size;
}

}  // namespace internal

}  // namespace flutter

#endif  // PLATFORM_FLUTTER_CLIENT_WRAPPER_STANDARD_CODEC_INTERNAL_H_

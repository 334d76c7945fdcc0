#ifndef PLATFORM_FLUTTER_CLIENT_WRAPPER_BYTE_STREAM_READER_H_
#define PLATFORM_FLUTTER_CLIENT_WRAPPER_BYTE_STREAM_READER_H_

// Errors: decoders distrust their input (nesting limit, sizes checked before allocating) and
// fail softly; a handler that throws is contained at the messenger.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/flutter/client_wrapper/byte_order.h"

namespace flutter {

// Reads the bytes of one message for a codec. Every read past the end fails softly: it yields
// zeros, marks the reader failed and leaves it at the end, so that a decoder can read on
// without checking after every step and look at `failed` once. A decoder that finds a
// malformed body calls `Fail` itself. Owned by whoever decodes the message, used by one
// thread.
class ByteStreamReader {
 public:
  virtual ~ByteStreamReader() = default;

  virtual uint8_t ReadByte() = 0;
  virtual void ReadBytes(uint8_t* buffer, size_t length) = 0;
  // Skips to the next multiple of `alignment`, counted from the start of the message.
  virtual void ReadAlignment(uint8_t alignment) = 0;
  // Decoders check every size they read against this before they allocate for it.
  virtual size_t BytesRemaining() const = 0;
  // For readers over one buffer: the next `length` bytes in place, read past; null (and the
  // reader failed) when fewer remain. Readers that cannot hand out their bytes return null
  // without failing, and decoders then read through ReadBytes.
  virtual const uint8_t* ReadContiguous(size_t /*length*/) { return nullptr; }

  // Little-endian, like all of the wire; in place when the reader shows its bytes (below).
  int32_t ReadInt32() { return ReadNumber<int32_t>(); }
  int64_t ReadInt64() { return ReadNumber<int64_t>(); }
  float ReadFloat() { return ReadNumber<float>(); }
  double ReadDouble() { return ReadNumber<double>(); }

  bool failed() const { return failed_; }
  void Fail() { failed_ = true; }

  // The same reads, in place when the reader shows its bytes (see below) and enough remain,
  // through the virtual functions otherwise, so that running short fails as they do.
  uint8_t NextByte() { return next_ != end_ ? *next_++ : ReadByte(); }
  const uint8_t* NextBytes(size_t length) {
    if (length <= static_cast<size_t>(end_ - next_)) {
      const uint8_t* start = next_;
      next_ += length;
      return start;
    }
    return ReadContiguous(length);
  }
  void NextAlignment(uint8_t alignment) {
    if (begin_ != nullptr && alignment != 0) {
      size_t padding = (alignment - static_cast<size_t>(next_ - begin_) % alignment) % alignment;
      if (padding <= static_cast<size_t>(end_ - next_)) {
        next_ += padding;
        return;
      }
    }
    ReadAlignment(alignment);
  }
  size_t Remaining() const {
    return begin_ != nullptr ? static_cast<size_t>(end_ - next_) : BytesRemaining();
  }

 protected:
  // A reader over one buffer in memory shows it here: the message's first byte, the next
  // unread one and the end (begin_ <= next_ <= end_), and keeps its position in `next_`. The
  // reads above then take small items in place instead of making a virtual call for each,
  // which is most of the cost of decoding small values. A reader that leaves them null is read
  // through its virtual functions only.
  const uint8_t* begin_ = nullptr;
  const uint8_t* next_ = nullptr;
  const uint8_t* end_ = nullptr;

 private:
  template <typename T>
  T ReadNumber();

  // The standard serializer keeps what it tracks about the value being read here, because the
  // serializer itself is shared and stateless.
  friend class StandardCodecSerializer;
  int depth_ = 0;
  // How many more bytes the value being read may reserve for list elements.
  size_t reservable_ = 0;
  bool failed_ = false;
};

template <typename T>
T ByteStreamReader::ReadNumber() {
  if constexpr (kHostIsLittleEndian) {
    // The bytes in place are the number already; running short fails the reader and reads 0.
    if (const uint8_t* in_place = NextBytes(sizeof(T))) {
      T value;
      std::memcpy(&value, in_place, sizeof(T));
      return value;
    }
    if (failed()) return T();
  }
  uint8_t bytes[sizeof(T)];
  ReadBytes(bytes, sizeof(T));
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

// Reads from a buffer that it does not own; the buffer must outlive the reader. Final: most
// reads go past its virtual functions (see ByteStreamReader), so overriding them would not
// see them.
class ByteBufferStreamReader final : public ByteStreamReader {
 public:
  ByteBufferStreamReader(const uint8_t* bytes, size_t size);

  uint8_t ReadByte() override;
  void ReadBytes(uint8_t* buffer, size_t length) override;
  void ReadAlignment(uint8_t alignment) override;
  size_t BytesRemaining() const override { return static_cast<size_t>(end_ - next_); }
  const uint8_t* ReadContiguous(size_t length) override;
};

}  // namespace flutter

#endif  // PLATFORM_FLUTTER_CLIENT_WRAPPER_BYTE_STREAM_READER_H_

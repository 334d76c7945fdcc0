#ifndef PLATFORM_FLUTTER_CLIENT_WRAPPER_BYTE_STREAM_READER_H_
#define PLATFORM_FLUTTER_CLIENT_WRAPPER_BYTE_STREAM_READER_H_

// Errors: decoders distrust their input (nesting limit, sizes checked before allocating) and
// fail softly; a handler that throws is contained at the messenger.

#include <cstddef>
#include <cstdint>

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

  // Little-endian, like all of the wire.
  int32_t ReadInt32();
  int64_t ReadInt64();
  float ReadFloat();
  double ReadDouble();

  bool failed() const { return failed_; }
  void Fail() { failed_ = true; }

 private:
  // The standard serializer counts the nesting of the value being read here, because the
  // serializer itself is shared and stateless.
  friend class StandardCodecSerializer;
  int depth_ = 0;
  bool failed_ = false;
};

// Reads from a buffer that it does not own; the buffer must outlive the reader.
class ByteBufferStreamReader : public ByteStreamReader {
 public:
  ByteBufferStreamReader(const uint8_t* bytes, size_t size);

  uint8_t ReadByte() override;
  void ReadBytes(uint8_t* buffer, size_t length) override;
  void ReadAlignment(uint8_t alignment) override;
  size_t BytesRemaining() const override { return size_ - position_; }
  const uint8_t* ReadContiguous(size_t length) override;

 private:
  const uint8_t* bytes_;
  size_t size_;
  size_t position_ = 0;
};

}  // namespace flutter

#endif  // PLATFORM_FLUTTER_CLIENT_WRAPPER_BYTE_STREAM_READER_H_

#ifndef PLATFORM_FLUTTER_CLIENT_WRAPPER_BYTE_STREAM_WRITER_H_
#define PLATFORM_FLUTTER_CLIENT_WRAPPER_BYTE_STREAM_WRITER_H_

// Errors: decoders distrust their input (nesting limit, sizes checked before allocating) and
// fail softly; a handler that throws is contained at the messenger.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace flutter {

// Writes the bytes of one message for a codec. Owned by whoever encodes the message, used by
// one thread.
class ByteStreamWriter {
 public:
  virtual ~ByteStreamWriter() = default;

  virtual void WriteByte(uint8_t byte) = 0;
  virtual void WriteBytes(const uint8_t* bytes, size_t length) = 0;
  // Pads with zero bytes up to the next multiple of `alignment`, counted from the start of
  // the message.
  virtual void WriteAlignment(uint8_t alignment) = 0;

  // Little-endian, like all of the wire.
  void WriteInt32(int32_t value);
  void WriteInt64(int64_t value);
  void WriteFloat(float value);
  void WriteDouble(double value);
};

// Appends to a buffer that it does not own; the buffer must outlive the writer. The message
// starts at the start of the buffer.
class ByteBufferStreamWriter : public ByteStreamWriter {
 public:
  explicit ByteBufferStreamWriter(std::vector<uint8_t>* buffer) : buffer_(buffer) {}

  void WriteByte(uint8_t byte) override { buffer_->push_back(byte); }
  void WriteBytes(const uint8_t* bytes, size_t length) override;
  void WriteAlignment(uint8_t alignment) override;

 private:
  std::vector<uint8_t>* buffer_;
};

}  // namespace flutter

#endif  // PLATFORM_FLUTTER_CLIENT_WRAPPER_BYTE_STREAM_WRITER_H_

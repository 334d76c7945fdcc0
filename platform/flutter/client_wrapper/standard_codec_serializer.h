#ifndef PLATFORM_FLUTTER_CLIENT_WRAPPER_STANDARD_CODEC_SERIALIZER_H_
#define PLATFORM_FLUTTER_CLIENT_WRAPPER_STANDARD_CODEC_SERIALIZER_H_

// Errors: decoders distrust their input (nesting limit, sizes checked before allocating) and
// fail softly; a handler that throws is contained at the messenger.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/flutter/client_wrapper/byte_stream_reader.h"
#include "platform/flutter/client_wrapper/byte_stream_writer.h"
#include "platform/flutter/client_wrapper/encodable_value.h"
#include "platform/flutter/embedder/standard_wire.h"

namespace flutter {

// Reads and writes single values in the standard wire format of platform channels: a type
// byte, then the body (little-endian throughout; sizes in one, three or five bytes; numbers
// in typed lists and doubles aligned from the start of the message).
//
// A codec extension derives from this class, writes its own custom values in `WriteValue`
// with a type byte from 128 up, reads them in `ReadValueOfType`, and hands everything else to
// the base class. The serializer is stateless; one instance serves every channel and thread.
//
// Reading treats the bytes as untrusted input. A truncated body, a size larger than the bytes
// left, an unknown type byte, or a value nested deeper than `kMaxNestingDepth` fails the
// reader (see ByteStreamReader) and yields null; nothing is allocated for a size that the
// remaining bytes cannot hold.
class StandardCodecSerializer {
 public:
  // The deepest nesting a read accepts: a top-level scalar has depth 1, each list, map or
  // custom value adds one for what it holds. Far beyond any message of this system, and low
  // enough that reading (and later destroying) the value stays well inside a thread's stack.
  static constexpr int kMaxNestingDepth = 64;

  StandardCodecSerializer() = default;
  virtual ~StandardCodecSerializer() = default;

  StandardCodecSerializer(const StandardCodecSerializer&) = delete;
  StandardCodecSerializer& operator=(const StandardCodecSerializer&) = delete;

  // The serializer of the standard types only.
  static const StandardCodecSerializer& GetInstance();

  // Reads one complete value, type byte and body. Returns null when the reader has failed (now
  // or before).
  EncodableValue ReadValue(ByteStreamReader* stream) const;

  // Writes one complete value. A custom value reaching this base class has no wire form:
  // raises std::invalid_argument, so that no message goes out with a value silently missing.
  virtual void WriteValue(const EncodableValue& value, ByteStreamWriter* stream) const;

 protected:
  // Reads the body of a value whose type byte has been read.
  virtual EncodableValue ReadValueOfType(uint8_t type, ByteStreamReader* stream) const;

  // Sizes of strings, lists and maps.
  size_t ReadSize(ByteStreamReader* stream) const {
    uint8_t byte = stream->NextByte();
    return byte < standard_wire::kSize16 ? byte : ReadLongSize(byte, stream);
  }
  void WriteSize(size_t size, ByteStreamWriter* stream) const;

 private:
  // The extension for codecs of records (record_codec_serializer.h) counts nesting as this class
  // does.
  friend class RecordCodecSerializer;

  // The nesting count of the value `stream` is reading, which the reader keeps for this class.
  static int& NestingDepth(ByteStreamReader* stream) { return stream->depth_; }

  // The rest of a size whose first byte is 254 or 255.
  static size_t ReadLongSize(uint8_t byte, ByteStreamReader* stream);

  // ReadValueOfType, then null in place of a value that failed halfway.
  EncodableValue ReadCheckedValueOfType(uint8_t type, ByteStreamReader* stream) const;
};

}  // namespace flutter

#endif  // PLATFORM_FLUTTER_CLIENT_WRAPPER_STANDARD_CODEC_SERIALIZER_H_

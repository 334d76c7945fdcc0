#ifndef PLATFORM_FLUTTER_EMBEDDER_STANDARD_WIRE_H_
#define PLATFORM_FLUTTER_EMBEDDER_STANDARD_WIRE_H_

// The bytes of the standard message codec's wire format that say what follows, as the Flutter
// embedding defines them (little-endian throughout): the type byte that begins each value, the
// size prefixes, and where the type bytes of custom serializers begin. One table for the client
// wrapper's codec and the engine's transcript (message_text.cpp), which read the same bytes.
// These numbers are the wire: they never change.
//
// Errors: none; constants only.

#include <cstdint>

namespace standard_wire {

// The type byte of each standard value.
enum Type : uint8_t {
  kNull = 0,
  kTrue = 1,
  kFalse = 2,
  kInt32 = 3,
  kInt64 = 4,
  kFloat64 = 6,  // Aligned to 8 from the message's start.
  kString = 7,
  kUInt8List = 8,
  kInt32List = 9,     // Elements aligned to 4.
  kInt64List = 10,    // Elements aligned to 8.
  kFloat64List = 11,  // Elements aligned to 8.
  kList = 12,
  kMap = 13,
  kFloat32List = 14,  // Elements aligned to 4.
};

// Type bytes from this one up are left to custom serializers.
constexpr uint8_t kFirstCustomType = 128;

// A size below kSize16 is its own byte; kSize16 is followed by a uint16, kSize32 by a uint32.
constexpr uint8_t kSize16 = 254;
constexpr uint8_t kSize32 = 255;

}  // namespace standard_wire

#endif  // PLATFORM_FLUTTER_EMBEDDER_STANDARD_WIRE_H_

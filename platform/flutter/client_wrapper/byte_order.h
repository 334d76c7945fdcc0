#ifndef PLATFORM_FLUTTER_CLIENT_WRAPPER_BYTE_ORDER_H_
#define PLATFORM_FLUTTER_CLIENT_WRAPPER_BYTE_ORDER_H_

// Errors: none; a compile-time fact.

namespace flutter {

// Whether numbers are stored little-endian, as the wire has them: then whole typed lists cross
// the codec as one copy instead of element by element. Windows is little-endian on every
// machine it runs on.
#if defined(_WIN32) || (defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__)
inline constexpr bool kHostIsLittleEndian = true;
#else
inline constexpr bool kHostIsLittleEndian = false;
#endif

}  // namespace flutter

#endif  // PLATFORM_FLUTTER_CLIENT_WRAPPER_BYTE_ORDER_H_

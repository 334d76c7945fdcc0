/*
 * Turns the bytes of one message into readable text, or into hex when they are not exactly one
 * value. MessageToText makes a Reader over the bytes; ReadValue takes a type byte and calls itself
 * for what lists, maps and custom types hold, appending to one shared string. Reads move a single
 * position_ forward after checking Remaining(). A failure at any level returns false up the whole
 * chain, and MessageToText then drops the partial text and starts again from the raw bytes.
 */
#include "platform/flutter/embedder/message_text.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "platform/flutter/embedder/standard_wire.h"

namespace tarvel_engine {
namespace {

constexpr int kMaxDepth = 64;
constexpr size_t kMaxHexBytes = 256;

// Reads the standard wire format (little-endian, sizes in one, three or five bytes, numbers in
// typed lists aligned from the message's start) and writes text as it goes.
class Reader {
 public:
  Reader(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}

  bool ReadValue(std::string* out, int depth) {
    // Bounds the recursion, and so the stack, whatever the message holds. MessageToText starts at
    // 1, so a value at depth 64 is read and one at 65 fails; a custom type byte counts as a level
    // too.
    if (depth > kMaxDepth) return false;
    uint8_t type;
    if (!Byte(&type)) return false;
    switch (type) {
      case standard_wire::kNull:
        *out += "null";
        return true;
      case standard_wire::kTrue:
        *out += "true";
        return true;
      case standard_wire::kFalse:
        *out += "false";
        return true;
      case standard_wire::kInt32: {
        int32_t value;
        if (!Fixed(&value, 0)) return false;
        *out += std::to_string(value);
        return true;
      }
      case standard_wire::kInt64: {
        int64_t value;
        if (!Fixed(&value, 0)) return false;
        *out += std::to_string(value);
        return true;
      }
      case standard_wire::kFloat64: {
        double value;
        // Unlike the integers above, a float64 is padded: with its type byte at 0, position_ is 1,
        // seven bytes are skipped and the value starts at 8.
        if (!Fixed(&value, 8)) return false;
        AppendDouble(value, out);
        return true;
      }
      case standard_wire::kString: {
        size_t length;
        if (!Size(&length) || length > Remaining()) return false;
        AppendQuoted(reinterpret_cast<const char*>(bytes_ + position_), length, out);
        position_ += length;
        return true;
      }
      case standard_wire::kUInt8List:
        return TypedList<uint8_t>("uint8", 1, out);
      case standard_wire::kInt32List:
        return TypedList<int32_t>("int32", 4, out);
      case standard_wire::kInt64List:
        return TypedList<int64_t>("int64", 8, out);
      case standard_wire::kFloat64List:
        return TypedList<double>("float64", 8, out);
      case standard_wire::kFloat32List:
        return TypedList<float>("float32", 4, out);
      case standard_wire::kList: {
        size_t count;
        // Each element takes at least one byte, so a larger count cannot be true: {12, 200} fails
        // here, before any element is tried.
        if (!Size(&count) || count > Remaining()) return false;
        *out += '[';
        for (size_t i = 0; i < count; ++i) {
          if (i != 0) *out += ", ";
          if (!ReadValue(out, depth + 1)) return false;
        }
        *out += ']';
        return true;
      }
      case standard_wire::kMap: {
        size_t count;
        // Half, because a key and a value take at least one byte each.
        if (!Size(&count) || count > Remaining() / 2) return false;
        *out += '{';
        for (size_t i = 0; i < count; ++i) {
          if (i != 0) *out += ", ";
          if (!ReadValue(out, depth + 1)) return false;
          *out += ": ";
          if (!ReadValue(out, depth + 1)) return false;
        }
        *out += '}';
        return true;
      }
      default:
        // Bytes below 128 without a case above, such as 5, are unknown and fail.
        if (type < standard_wire::kFirstCustomType) return false;
        *out += '#' + std::to_string(type);
        return ReadValue(out, depth + 1);
    }
  }

  size_t Remaining() const { return size_ - position_; }

 private:
  bool Byte(uint8_t* value) {
    if (Remaining() < 1) return false;
    *value = bytes_[position_++];
    return true;
  }

  bool Align(size_t alignment) {
    // The outer remainder turns a full step into none: at position 8 with alignment 8, the inner
    // part gives 8, and 8 % 8 is 0.
    size_t padding = (alignment - position_ % alignment) % alignment;
    if (padding > Remaining()) return false;
    position_ += padding;
    return true;
  }

  template <typename T>
  bool Fixed(T* value, size_t alignment) {
    if (alignment != 0 && !Align(alignment)) return false;
    if (Remaining() < sizeof(T)) return false;
    // Copied rather than read through a cast pointer: padding aligns the offset in the message,
    // not the address in memory.
    std::memcpy(value, bytes_ + position_, sizeof(T));
    position_ += sizeof(T);
    return true;
  }

  bool Size(size_t* size) {
    uint8_t first;
    if (!Byte(&first)) return false;
    if (first < standard_wire::kSize16) {
      *size = first;
      return true;
    }
    if (first == standard_wire::kSize16) {
      uint16_t value;
      if (!Fixed(&value, 0)) return false;
      *size = value;
      return true;
    }
    // Only 255 is left here. A longer form than needed is accepted too: 254, 1, 0 is a size of 1.
    uint32_t value;
    if (!Fixed(&value, 0)) return false;
    *size = value;
    return true;
  }

  template <typename T>
  bool TypedList(const char* name, size_t alignment, std::string* out) {
    size_t count;
    if (!Size(&count)) return false;
    if (alignment > 1 && !Align(alignment)) return false;
    // Dividing avoids the overflow that count * sizeof(T) could have with a 32-bit size_t. Once
    // this holds, the loop needs no check of its own.
    if (count > Remaining() / sizeof(T)) return false;
    *out += name;
    *out += '[';
    for (size_t i = 0; i < count; ++i) {
      if (i != 0) *out += ", ";
      T value;
      std::memcpy(&value, bytes_ + position_, sizeof(T));
      position_ += sizeof(T);
      if constexpr (std::is_floating_point_v<T>) {
        AppendDouble(static_cast<double>(value), out);
      } else {
        *out += std::to_string(value);
      }
    }
    *out += ']';
    return true;
  }

  static void AppendDouble(double value, std::string* out) {
    char text[40];
    // 17 significant digits are enough to read the same double back: 1.5 stays 1.5, while 0.1
    // becomes 0.10000000000000001.
    std::snprintf(text, sizeof(text), "%.17g", value);
    *out += text;
  }

  static void AppendQuoted(const char* text, size_t length, std::string* out) {
    *out += '"';
    for (size_t i = 0; i < length; ++i) {
      // Unsigned, so bytes from 0x80 up are not taken for control characters and UTF-8 text goes
      // out unchanged.
      auto c = static_cast<unsigned char>(text[i]);
      if (c == '"' || c == '\\') {
        *out += '\\';
        *out += static_cast<char>(c);
      } else if (c == '\n') {
        *out += "\\n";
      } else if (c < 0x20 || c == 0x7F) {
        char escape[8];
        std::snprintf(escape, sizeof(escape), "\\u%04x", c);
        *out += escape;
      } else {
        *out += static_cast<char>(c);
      }
    }
    *out += '"';
  }

  const uint8_t* bytes_;
  size_t size_;
  // Never above size_, or Remaining() would wrap to a huge number.
  size_t position_ = 0;
};

}  // namespace

std::string MessageToText(const uint8_t* message, size_t size) {
  if (message == nullptr || size == 0) return "(empty)";
  Reader reader(message, size);
  std::string text;
  // Decoding must also use up every byte: {0, 0} reads a null, leaves one byte over and is shown
  // as hex.
  if (reader.ReadValue(&text, 1) && reader.Remaining() == 0) return text;
  std::string hex = "undecodable: ";
  static const char kDigits[] = "0123456789abcdef";
  for (size_t i = 0; i < size && i < kMaxHexBytes; ++i) {
    hex += kDigits[message[i] >> 4];
    hex += kDigits[message[i] & 0xF];
  }
  if (size > kMaxHexBytes) hex += "... (" + std::to_string(size) + " bytes)";
  return hex;
}

}  // namespace tarvel_engine

#include "firebase/support/utf8.h"

namespace firebase {
namespace {

// The bytes at the start of some text: a well-formed UTF-8 sequence, or, when they are not one,
// its maximal subpart (at least one byte) that stands for one U+FFFD.
struct Utf8Sequence {
  size_t length;
  bool valid;
};

Utf8Sequence ReadUtf8Sequence(const char* text, size_t available) {
  const auto byte = [text](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {1, true};
  // The continuation bytes needed, and the range of the first one, which rules out overlong
  // forms, surrogates and code points beyond U+10FFFF.
  size_t needed = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {1, false};
  }
  for (size_t i = 1; i <= needed; ++i) {
    if (i >= available || byte(i) < low || byte(i) > high) return {i, false};
    low = 0x80;
    high = 0xBF;
  }
  return {needed + 1, true};
}

}  // namespace

bool IsUtf8(const char* text, size_t size) {
  for (size_t i = 0; i < size;) {
    Utf8Sequence sequence = ReadUtf8Sequence(text + i, size - i);
    if (!sequence.valid) return false;
    i += sequence.length;
  }
  return true;
}

std::string RepairUtf8(const char* text, size_t size) {
  std::string repaired;
  repaired.reserve(size + 8);
  for (size_t i = 0; i < size;) {
    Utf8Sequence sequence = ReadUtf8Sequence(text + i, size - i);
    if (sequence.valid) {
      repaired.append(text + i, sequence.length);
    } else {
      repaired += "\xEF\xBF\xBD";
    }
    i += sequence.length;
  }
  return repaired;
}

}  // namespace firebase

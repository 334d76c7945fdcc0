/*
 * Formats text and numbers into the caller's buffer, with `Char` as the single place that appends
 * a character, so its bounds check and terminator also cover text, padding and digits.
 */
#include "crash/report_writer.h"

namespace crash {

ReportWriter::ReportWriter(char* buffer, size_t size)
    : buffer_(buffer), capacity_(size > 0 ? size - 1 : 0) {
  if (size > 0) buffer_[0] = '\0';
}

ReportWriter& ReportWriter::Char(char c) {
  if (length_ >= capacity_) {
    truncated_ = true;
    return *this;
  }
  buffer_[length_++] = c;
  buffer_[length_] = '\0';
  return *this;
}

ReportWriter& ReportWriter::Text(const char* text) {
  if (text == nullptr) return *this;
  while (*text != '\0') Char(*text++);
  return *this;
}

ReportWriter& ReportWriter::Decimal(uint64_t value, int width) {
  char digits[24];
  int count = 0;
  do {
    // The lowest digit comes first, so digits are collected backwards and written from the end;
    // the largest value needs 20 of the 24 places.
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (int i = count; i < width; ++i) Char('0');
  while (count > 0) Char(digits[--count]);
  return *this;
}

ReportWriter& ReportWriter::Hex(uint64_t value, int width) {
  static const char kDigits[] = "0123456789abcdef";
  char digits[16];
  int count = 0;
  do {
    digits[count++] = kDigits[value & 0xF];
    value >>= 4;
  } while (value != 0);
  Text("0x");
  for (int i = count; i < width; ++i) Char('0');
  while (count > 0) Char(digits[--count]);
  return *this;
}

}  // namespace crash

#ifndef CRASH_REPORT_WRITER_H_
#define CRASH_REPORT_WRITER_H_

// Errors: nothing here fails; text that does not fit is cut and `truncated()` says so.

#include <cstddef>
#include <cstdint>

namespace crash {

// Builds text in a buffer that the caller owns, for a process that may be broken: no
// allocation, no locale, no lock, nothing from the C runtime's formatting. Numbers are written
// by hand, in decimal or in lower-case hexadecimal. The text is always terminated.
//
// Lives on the stack of whoever formats; one thread.
class ReportWriter {
 public:
  ReportWriter(char* buffer, size_t size);
  ReportWriter(const ReportWriter&) = delete;
  ReportWriter& operator=(const ReportWriter&) = delete;

  ReportWriter& Text(const char* text);
  ReportWriter& Char(char c);
  // `value` in decimal, at least `width` digits (zero-padded).
  ReportWriter& Decimal(uint64_t value, int width = 1);
  // "0x" and `value` in hexadecimal, at least `width` digits (zero-padded).
  ReportWriter& Hex(uint64_t value, int width = 1);

  const char* text() const { return buffer_; }
  size_t size() const { return length_; }
  bool truncated() const { return truncated_; }

 private:
  char* buffer_;
  size_t capacity_;  // Bytes for text; one more holds the terminating zero.
  size_t length_ = 0;
  bool truncated_ = false;
};

}  // namespace crash

#endif  // CRASH_REPORT_WRITER_H_

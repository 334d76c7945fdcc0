#ifndef FIREBASE_ENCODINGS_GZIP_HEADER_READER_H_
#define FIREBASE_ENCODINGS_GZIP_HEADER_READER_H_

#include <cstdint>

namespace firebase {

// Reads the header of a gzip member (RFC 1952) incrementally, so that it may arrive in any
// number of pieces: identification, method, flags, time, extra flags and operating system,
// then the optional extra field, file name, comment and header CRC, which it skips. A header
// whose reserved flag bits are set, or whose header CRC does not match the header's bytes, is
// not a gzip member (RFC 1952 refuses both).
//
// Owned by one `ZLib` (or one caller); not shared between threads. `Reset` before reading the
// next member. Errors: a negative length is a misuse reported as a failed check
// (log_hook.h) and otherwise treated as no input.
class GzipHeaderReader {
 public:
  enum Status {
    kIncompleteHeader = 0,  // Give it more input.
    kCompleteHeader = 1,    // `*header_end` points just past the header.
    kInvalidHeader = 2,     // Not a gzip member (or not deflate).
  };

  GzipHeaderReader() { Reset(); }

  void Reset();

  // Reads `inbuf_len` more bytes at `inbuf`. On `kCompleteHeader`, `*header_end` (when not
  // null) is the first byte after the header, inside or at the end of this piece.
  [[nodiscard]] Status ReadMore(const uint8_t* inbuf, int inbuf_len, const uint8_t** header_end);

 private:
  // One state per header field; the numbers are those of the byte layout in order.
  enum State {
    kId1 = 0,
    kId2 = 1,
    kCompressionMethod = 2,
    kFlags = 3,
    kModificationTime0 = 4,
    kModificationTime1 = 5,
    kModificationTime2 = 6,
    kModificationTime3 = 7,
    kExtraFlags = 8,
    kOperatingSystem = 9,
    kExtraLengthLow = 10,
    kExtraLengthHigh = 11,
    kExtra = 12,
    kFileName = 13,
    kComment = 14,
    kHeaderCrc0 = 15,
    kHeaderCrc1 = 16,
    kDone = 17,
  };

  int state_;
  uint8_t flags_;  // The optional parts (FEXTRA, FNAME, FCOMMENT, FHCRC) still to skip.
  uint16_t extra_length_;
  uint32_t crc_;  // CRC-32 of the header bytes before the header CRC, read so far.
};

}  // namespace firebase

#endif  // FIREBASE_ENCODINGS_GZIP_HEADER_READER_H_

#ifndef FIREBASE_ENCODINGS_GZIP_H_
#define FIREBASE_ENCODINGS_GZIP_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "firebase/encodings/gzip_header_reader.h"

struct z_stream_s;

namespace firebase {

// One-shot compression and decompression over zlib's deflate and inflate streams: zlib format
// by default, raw deflate in no-header mode, or gzip members (RFC 1952) with a header and
// trailer of our own making in gzip mode (`SetGzipHeaderMode`).
//
// The gzip member written is fixed: 1F 8B 08 00 00000000 02 FF (no flags, time 0, operating
// system unknown), raw deflate data, then the CRC-32 of the data and its length modulo 2^32,
// little-endian. Members read may carry any of the optional header fields.
//
// One object per use, owned by its caller and used by one thread at a time; it keeps its
// zlib streams between calls and reuses them when the settings stay the same.
//
// Errors: every operation returns a zlib status code: `kOk`, `kDataError` (input not in the
// expected format, damaged, or followed by extra bytes), `kMemoryError`, `kBufferError`
// (output does not fit, or a length beyond 32 bits), `kVersionError` (wrong mode), or another
// zlib code passed through. After a failure the stream concerned is ended and the next call
// starts afresh. A null output length or a null buffer with a non-zero length is a misuse and
// raises `std::system_error` (`std::errc::invalid_argument`).
class ZLib {
 public:
  // zlib's own values, so that callers may compare with either.
  static constexpr int kOk = 0;
  static constexpr int kStreamEnd = 1;
  static constexpr int kStreamError = -2;
  static constexpr int kDataError = -3;
  static constexpr int kMemoryError = -4;
  static constexpr int kBufferError = -5;
  static constexpr int kVersionError = -6;
  // zlib flush modes for `UncompressChunkOrAll`.
  static constexpr int kNoFlush = 0;
  static constexpr int kSyncFlush = 2;
  static constexpr int kFinish = 4;

  ZLib();
  ~ZLib();

  ZLib(const ZLib&) = delete;
  ZLib& operator=(const ZLib&) = delete;

  // Settings, taken when the next call starts a stream. Defaults: zlib's default level (-1),
  // window bits 15, memory level 8, zlib format. Compression takes levels -1 to 9, memory
  // levels 1 to 9 and window bits 8 to 15 (a window of 2^bits bytes; 8 only in zlib format,
  // where zlib makes 9 of it): the format is the mode's alone, so zlib's other spellings in
  // window bits (negative for raw, 16 more for gzip) give `kStreamError` like every setting
  // outside those ranges. Decompression passes window bits to zlib as they are (with 0, a zlib
  // stream's header gives the window).
  void SetCompressionLevel(int level) { settings_.compression_level = level; }
  void SetWindowBits(int window_bits) { settings_.window_bits = window_bits; }
  void SetMemoryLevel(int memory_level) { settings_.memory_level = memory_level; }
  // Raw deflate without any header or trailer.
  void SetNoHeaderMode(bool no_header);
  // Gzip members: raw deflate inside our own gzip header and trailer.
  void SetGzipHeaderMode();

  // Room for the compressed form of `source_len` bytes that suffices with every setting that
  // compression takes, in every format: zlib's bound for deflate at its loosest settings, where
  // a small memory level or window cuts the data into many small blocks (fixed codes of 9 bits
  // for a byte that does not compress: n + n/8 + n/256 + n/512 + 4; stored blocks: n + n/32 +
  // n/128 + n/2048 + 7), plus 18 bytes for the largest wrapper, our gzip header and trailer.
  static constexpr size_t MaxCompressedSize(size_t source_len) {
    size_t fixed_codes = source_len + (source_len >> 3) + (source_len >> 8) + (source_len >> 9) + 4;
    size_t stored = source_len + (source_len >> 5) + (source_len >> 7) + (source_len >> 11) + 7;
    return (fixed_codes > stored ? fixed_codes : stored) + 18;
  }

  // Compresses `source_len` bytes at `source` into `dest`, whose size `*dest_len` gives; on
  // success `*dest_len` holds the bytes written (see MaxCompressedSize).
  [[nodiscard]] int Compress(uint8_t* dest, size_t* dest_len, const uint8_t* source,
                             size_t source_len);

  // Decompresses one whole stream (and in gzip mode checks its trailer) from exactly
  // `source_len` bytes; `*dest_len` gives the room in `dest` and on success the bytes written.
  [[nodiscard]] int Uncompress(uint8_t* dest, size_t* dest_len, const uint8_t* source,
                               size_t source_len);

  // One decompression step over a piece of a stream: `*source_len` gives the piece's size and
  // on return the bytes consumed; `*dest_len` as for `Uncompress`. Bytes after the end of the
  // deflate data (the gzip trailer) are collected, up to 8; more is a data error. `flush_mode`
  // is zlib's. `Uncompress` is this with `kFinish` plus the end-of-stream checks.
  [[nodiscard]] int UncompressChunkOrAll(uint8_t* dest, size_t* dest_len, const uint8_t* source,
                                         size_t* source_len, int flush_mode);

  // Gzip mode only: decompresses into a buffer of the size that the member's trailer announces,
  // provided that it is at most `*max_len`. On success `*dest` holds exactly the data and
  // `*max_len` its size; on failure `*dest` is empty. A trailer that does not match the data
  // fails like any damaged member.
  [[nodiscard]] int UncompressAllocating(std::vector<uint8_t>* dest, size_t* max_len,
                                         const uint8_t* source, size_t source_len);

 private:
  struct Settings {
    int compression_level = -1;
    int window_bits = 15;
    int memory_level = 8;
    bool no_header = false;
    bool gzip = false;
  };

  // Initialises (or resets for reuse) the inflate stream.
  [[nodiscard]] int UncompressInit();
  void EndDeflate();
  void EndInflate();
  // Back to the first-chunk state, after a failure or a complete stream.
  void ResetChunkState();
  int CompressFailed(int status);
  int UncompressFailed(int status);

  Settings settings_;
  Settings deflate_settings_;  // Those the live deflate stream was started with.
  Settings inflate_settings_;  // Those the live inflate stream was started with.
  std::unique_ptr<z_stream_s> deflate_stream_;
  std::unique_ptr<z_stream_s> inflate_stream_;
  bool deflate_initialized_ = false;
  bool inflate_initialized_ = false;
  bool inflate_ended_ = false;  // The deflate data of the current stream has ended.

  uint32_t crc_ = 0;                // CRC-32 of the uncompressed data so far.
  uint32_t uncompressed_size_ = 0;  // Modulo 2^32, as the trailer keeps it.
  uint8_t trailer_[8] = {};
  int trailer_size_ = -1;  // -1 until the deflate data has ended.
  bool first_chunk_ = true;
  GzipHeaderReader header_reader_;
};

}  // namespace firebase

#endif  // FIREBASE_ENCODINGS_GZIP_H_

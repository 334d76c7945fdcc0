/*
 * Wraps zlib's deflate and inflate for zlib-format, raw deflate and gzip data, writing and
 * checking the gzip header and trailer here while zlib handles only the raw data between them.
 * Compression runs in one call. Decompression goes through the chunk step: its first call parses
 * any gzip header and prepares the inflate stream, later calls carry on from the stored CRC, size
 * and trailer bytes, and the one-shot forms add the final checks. Current settings are kept apart
 * from those each live stream was started with, and that comparison decides between reuse and a
 * new start. Failures inside zlib work end the stream concerned.
 */
#include "firebase/encodings/gzip.h"

#include <zlib.h>

#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <system_error>

#include "firebase/support/log_hook.h"

namespace firebase {
namespace {

// Statuses from zlib are returned to callers unconverted, so the class's constants must equal
// zlib's.
static_assert(ZLib::kOk == Z_OK && ZLib::kStreamEnd == Z_STREAM_END &&
                  ZLib::kStreamError == Z_STREAM_ERROR && ZLib::kDataError == Z_DATA_ERROR &&
                  ZLib::kMemoryError == Z_MEM_ERROR && ZLib::kBufferError == Z_BUF_ERROR &&
                  ZLib::kVersionError == Z_VERSION_ERROR,
              "status codes are zlib's");
static_assert(ZLib::kNoFlush == Z_NO_FLUSH && ZLib::kSyncFlush == Z_SYNC_FLUSH &&
                  ZLib::kFinish == Z_FINISH,
              "flush modes are zlib's");

// Identification, deflate, no flags, time 0, extra flags 2, operating system unknown.
const uint8_t kGzipHeader[10] = {0x1F, 0x8B, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0xFF};
constexpr size_t kGzipTrailerSize = 8;

// zlib refuses a null buffer even when its length is 0.
uint8_t g_no_bytes[1];

// Misuse by the caller throws here, while bad data or lack of room comes back as a status.
void CheckArgument(bool ok, const char* what) {
  if (!ok) throw std::system_error(std::make_error_code(std::errc::invalid_argument), what);
}

// zlib counts in `uInt`; a longer length would be cut silently by the casts to `avail_in` and
// `avail_out`.
bool FitsZLibLength(size_t length) { return length <= UINT_MAX; }

// The lowest byte goes first: 0x12345678 is written as 78 56 34 12.
void WriteLittleEndian32(uint32_t value, uint8_t* out) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Each byte is widened before its shift, since a plain `uint8_t` would be promoted to signed int
// and `<< 24` could reach the sign bit.
uint32_t ReadLittleEndian32(const uint8_t* in) {
  return static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 |
         static_cast<uint32_t>(in[2]) << 16 | static_cast<uint32_t>(in[3]) << 24;
}

// The header reader counts in int; a header never comes near that length.
int HeaderReaderLength(size_t length) {
  return length > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(length);
}

// zlib takes negative window bits to mean raw deflate: 15 becomes -15, with the same 2^15-byte
// window.
int WindowBitsFor(int window_bits, bool no_header) {
  return no_header ? -window_bits : window_bits;
}

}  // namespace

// The value-initialised structs have null allocator hooks, which makes zlib use its own defaults.
// No zlib state exists until the first call that needs it.
ZLib::ZLib() : deflate_stream_(new z_stream()), inflate_stream_(new z_stream()) {}

// zlib's internal state must go before the `unique_ptr` members free the structs that point to it.
ZLib::~ZLib() {
  EndDeflate();
  EndInflate();
}

void ZLib::SetNoHeaderMode(bool no_header) {
  settings_.no_header = no_header;
  settings_.gzip = false;
}

// Gzip mode also sets `no_header`, because zlib must see only raw deflate. A live stream that is
// already raw stays usable.
void ZLib::SetGzipHeaderMode() {
  settings_.no_header = true;
  settings_.gzip = true;
  // Streams started in zlib format cannot read or write raw deflate data.
  if (deflate_initialized_ && !deflate_settings_.no_header) EndDeflate();
  if (inflate_initialized_ && !inflate_settings_.no_header) EndInflate();
}

// May be called repeatedly: the flag ensures that `deflateEnd` runs once for each successful
// initialisation. The struct itself stays allocated for the next start.
void ZLib::EndDeflate() {
  if (deflate_initialized_) deflateEnd(deflate_stream_.get());
  deflate_initialized_ = false;
}

void ZLib::EndInflate() {
  if (inflate_initialized_) inflateEnd(inflate_stream_.get());
  inflate_initialized_ = false;
}

void ZLib::ResetChunkState() {
  first_chunk_ = true;
  inflate_ended_ = false;
  trailer_size_ = -1;
  header_reader_.Reset();
}

// Ending the stream clears the flag that the reuse test reads, so the next `Compress` initialises
// again. `*dest_len` keeps the caller's value.
int ZLib::CompressFailed(int status) {
  EndDeflate();
  return status;
}

int ZLib::UncompressFailed(int status) {
  EndInflate();
  ResetChunkState();
  return status;
}

int ZLib::Compress(uint8_t* dest, size_t* dest_len, const uint8_t* source, size_t source_len) {
  CheckArgument(dest_len != nullptr, "ZLib::Compress: no destination length");
  CheckArgument(dest != nullptr || *dest_len == 0, "ZLib::Compress: no destination");
  CheckArgument(source != nullptr || source_len == 0, "ZLib::Compress: no source");
  if (!FitsZLibLength(*dest_len) || !FitsZLibLength(source_len)) {
    return CompressFailed(kBufferError);
  }
  // The window's size alone (see SetWindowBits): zlib would read other values as other formats.
  if (settings_.window_bits < 8 || settings_.window_bits > 15) {
    return CompressFailed(kStreamError);
  }

  // Compression is one-shot: every call starts a stream, reusing the live one when it was
  // made with the same window, memory level and format.
  z_stream* stream = deflate_stream_.get();
  // `deflateReset` stands last so that it runs only on a live stream whose fixed settings match.
  // The compression level is left out because it can be changed on a live stream.
  bool reuse = deflate_initialized_ && deflate_settings_.window_bits == settings_.window_bits &&
               deflate_settings_.memory_level == settings_.memory_level &&
               deflate_settings_.no_header == settings_.no_header && deflateReset(stream) == Z_OK;
  // The reset has just run, so the new level applies from the first input byte. If zlib refuses
  // it, the stream is rebuilt below.
  if (reuse && deflate_settings_.compression_level != settings_.compression_level) {
    reuse = deflateParams(stream, settings_.compression_level, Z_DEFAULT_STRATEGY) == Z_OK;
  }
  if (!reuse) {
    EndDeflate();
    *stream = z_stream();
    int status = deflateInit2(stream, settings_.compression_level, Z_DEFLATED,
                              WindowBitsFor(settings_.window_bits, settings_.no_header),
                              settings_.memory_level, Z_DEFAULT_STRATEGY);
    if (status != Z_OK) return CompressFailed(status);
    deflate_initialized_ = true;
  }
  // Recorded only once the stream really has these settings, as the next call's reuse test relies
  // on them.
  deflate_settings_ = settings_;

  uint8_t* out = dest != nullptr ? dest : g_no_bytes;
  size_t out_left = *dest_len;
  if (settings_.gzip) {
    // The header and at least one byte of deflate data.
    if (out_left < sizeof(kGzipHeader) + 1) return CompressFailed(kBufferError);
    std::memcpy(out, kGzipHeader, sizeof(kGzipHeader));
    out += sizeof(kGzipHeader);
    out_left -= sizeof(kGzipHeader);
  }

  stream->next_in = const_cast<Bytef*>(source != nullptr ? source : g_no_bytes);
  stream->avail_in = static_cast<uInt>(source_len);
  stream->next_out = out;
  stream->avail_out = static_cast<uInt>(out_left);
  // All input is given at once with `Z_FINISH`, so only `Z_STREAM_END` means that the whole output
  // was written.
  int status = deflate(stream, Z_FINISH);
  size_t consumed = source_len - stream->avail_in;
  size_t written = out_left - stream->avail_out;
  out += written;
  out_left -= written;
  if (status != Z_STREAM_END) {
    // Without the end of the stream the output ran out of room.
    return CompressFailed(status == Z_OK || status == Z_BUF_ERROR ? kBufferError : status);
  }

  if (settings_.gzip) {
    // Room for the trailer is checked only now, when the deflate size is known. Empty input at the
    // default level takes 10 + 2 + 8 = 20 bytes, so a 19-byte buffer fails here.
    if (out_left < kGzipTrailerSize) return CompressFailed(kBufferError);
    uint32_t crc = static_cast<uint32_t>(crc32(
        crc32(0, Z_NULL, 0), source != nullptr ? source : g_no_bytes, static_cast<uInt>(consumed)));
    WriteLittleEndian32(crc, out);
    WriteLittleEndian32(static_cast<uint32_t>(consumed), out + 4);
    out += kGzipTrailerSize;
  }
  *dest_len = static_cast<size_t>(out - (dest != nullptr ? dest : g_no_bytes));
  return kOk;
}

int ZLib::UncompressInit() {
  z_stream* stream = inflate_stream_.get();
  // Only window bits and format matter to inflate; a changed compression or memory level does not
  // prevent reuse.
  if (inflate_initialized_ && inflate_settings_.window_bits == settings_.window_bits &&
      inflate_settings_.no_header == settings_.no_header && inflateReset(stream) == Z_OK) {
    return kOk;
  }
  EndInflate();
  *stream = z_stream();
  int status = inflateInit2(stream, WindowBitsFor(settings_.window_bits, settings_.no_header));
  if (status != Z_OK) return status;
  inflate_initialized_ = true;
  inflate_settings_ = settings_;
  return kOk;
}

// Both lengths are in-out and are written only on success. State carries over between calls in the
// members, so the pieces must come in order.
int ZLib::UncompressChunkOrAll(uint8_t* dest, size_t* dest_len, const uint8_t* source,
                               size_t* source_len, int flush_mode) {
  CheckArgument(dest_len != nullptr && source_len != nullptr,
                "ZLib::UncompressChunkOrAll: no length");
  CheckArgument(dest != nullptr || *dest_len == 0, "ZLib::UncompressChunkOrAll: no destination");
  CheckArgument(source != nullptr || *source_len == 0, "ZLib::UncompressChunkOrAll: no source");
  if (!FitsZLibLength(*dest_len) || !FitsZLibLength(*source_len)) {
    return UncompressFailed(kBufferError);
  }
  const uint8_t* in = source != nullptr ? source : g_no_bytes;
  size_t in_left = *source_len;

  if (first_chunk_) {
    if (settings_.gzip) {
      header_reader_.Reset();
      const uint8_t* header_end = nullptr;
      // The whole header must come with the first piece.
      if (header_reader_.ReadMore(in, HeaderReaderLength(in_left), &header_end) !=
          GzipHeaderReader::kCompleteHeader) {
        return UncompressFailed(kDataError);
      }
      // Inflate must start at the raw data: with a plain 10-byte header, a 100-byte piece leaves
      // 90 bytes.
      in_left -= static_cast<size_t>(header_end - in);
      in = header_end;
    }
    int status = UncompressInit();
    if (status != kOk) {
      SupportLog(kSupportLogWarning, "ZLib: UncompressInit: Error: %d SourceLen: %llu", status,
                 static_cast<unsigned long long>(*source_len));
      return UncompressFailed(status);
    }
    crc_ = static_cast<uint32_t>(crc32(0, Z_NULL, 0));
    uncompressed_size_ = 0;
    trailer_size_ = -1;
    inflate_ended_ = false;
    // Cleared only after header and stream are ready, so later pieces skip this setup and continue
    // the running CRC and size.
    first_chunk_ = false;
  }

  // Stays 0 when the deflate data ended in an earlier call; such a call only collects trailer
  // bytes.
  size_t produced = 0;
  if (!inflate_ended_) {
    z_stream* stream = inflate_stream_.get();
    uint8_t* out = dest != nullptr ? dest : g_no_bytes;
    stream->next_in = const_cast<Bytef*>(in);
    stream->avail_in = static_cast<uInt>(in_left);
    stream->next_out = out;
    stream->avail_out = static_cast<uInt>(*dest_len);
    int status = inflate(stream, flush_mode);
    produced = *dest_len - stream->avail_out;
    in += in_left - stream->avail_in;
    in_left = stream->avail_in;
    // `out` is never null here. That matters because `crc32` given a null buffer returns its
    // initial value and would lose the running CRC.
    crc_ = static_cast<uint32_t>(crc32(crc_, out, static_cast<uInt>(produced)));
    uncompressed_size_ += static_cast<uint32_t>(produced);
    if (status == Z_STREAM_END) {
      inflate_ended_ = true;
      // Moves from -1 to 0 so that the code below can use it as a count and as an offset into
      // `trailer_`.
      trailer_size_ = 0;
    } else if (status == Z_BUF_ERROR) {
      // No progress: for want of output room that is a failure; for want of input the caller
      // may bring more (and `Uncompress` reports a stream that never ends).
      if (stream->avail_out == 0) return UncompressFailed(kBufferError);
    } else if (status != Z_OK) {
      SupportLog(kSupportLogDebug, "UncompressChunkOrAll: Error: %d avail_out: %u", status,
                 stream->avail_out);
      // A preset dictionary is never available here, so asking for one is damaged input.
      return UncompressFailed(status == Z_NEED_DICT ? kDataError : status);
    }
  }

  if (inflate_ended_ && in_left > 0) {
    // After the deflate data only the trailer may follow.
    if (static_cast<size_t>(trailer_size_) + in_left > kGzipTrailerSize) {
      // Shown as text, cut to a length the log line can hold, never beyond the input.
      std::string extra(reinterpret_cast<const char*>(in), in_left < 256 ? in_left : 256);
      SupportLog(kSupportLogDebug,
                 "UncompressChunkOrAll: Received some extra data, bytes total: %llu bytes: %s",
                 static_cast<unsigned long long>(in_left), extra.c_str());
      return UncompressFailed(kDataError);
    }
    // The check above keeps this copy inside the 8-byte array. A trailer may arrive split: 5
    // bytes, then 3 at offset 5, make 8; one more byte is a data error.
    std::memcpy(trailer_ + trailer_size_, in, in_left);
    trailer_size_ += static_cast<int>(in_left);
    in_left = 0;
  }

  *dest_len = produced;
  *source_len -= in_left;
  return kOk;
}

int ZLib::Uncompress(uint8_t* dest, size_t* dest_len, const uint8_t* source, size_t source_len) {
  // One-shot: a piecewise decompression left unfinished is abandoned.
  ResetChunkState();
  size_t consumed = source_len;
  int status = UncompressChunkOrAll(dest, dest_len, source, &consumed, Z_FINISH);
  if (status != kOk) return status;
  // A truncated stream with output room to spare returns `kOk` from the step above, so the missing
  // end is caught here.
  if (!inflate_ended_) return UncompressFailed(kDataError);
  if (settings_.gzip) {
    // The count is tested first, since with fewer than 8 bytes `trailer_` may still hold bytes of
    // an earlier stream. The CRC comes first in the trailer, then the length.
    if (trailer_size_ != static_cast<int>(kGzipTrailerSize) ||
        ReadLittleEndian32(trailer_) != crc_ ||
        ReadLittleEndian32(trailer_ + 4) != uncompressed_size_) {
      return UncompressFailed(kDataError);
    }
  }
  // Makes the next call begin a new stream; the inflate stream stays live for reuse.
  ResetChunkState();
  return kOk;
}

int ZLib::UncompressAllocating(std::vector<uint8_t>* dest, size_t* max_len, const uint8_t* source,
                               size_t source_len) {
  CheckArgument(dest != nullptr && max_len != nullptr,
                "ZLib::UncompressAllocating: no destination");
  CheckArgument(source != nullptr || source_len == 0, "ZLib::UncompressAllocating: no source");
  // Cleared before the mode check so that `*dest` is empty on every failure that returns a status.
  dest->clear();
  if (!settings_.gzip) return kVersionError;

  // The trailer's size is a claim of the input: it bounds the allocation only up to the
  // caller's maximum, and `Uncompress` fails when the data does not match it.
  uint32_t announced = source_len > 4 ? ReadLittleEndian32(source + source_len - 4) : 0;
  // The header is parsed here only to choose the status: without a complete one the last four
  // bytes are no size at all, so the answer is `kDataError` rather than `kMemoryError`.
  if (announced > *max_len) {
    GzipHeaderReader header;
    if (header.ReadMore(source, HeaderReaderLength(source_len), nullptr) !=
        GzipHeaderReader::kCompleteHeader) {
      SupportLog(kSupportLogDebug, "Attempted to un-gzip data that is not gzipped.");
      return kDataError;
    }
    SupportLog(kSupportLogDebug, "Uncompressed size %llu exceeds maximum expected size %llu",
               static_cast<unsigned long long>(announced),
               static_cast<unsigned long long>(*max_len));
    return kMemoryError;
  }
  try {
    dest->resize(announced);
  } catch (const std::bad_alloc&) {
    return kMemoryError;
  }
  // The room is exactly the announced size: data that is longer runs out of output, and data that
  // is shorter fails the trailer's length check.
  size_t size = announced;
  int status = Uncompress(dest->data(), &size, source, source_len);
  if (status != kOk) {
    // Swapping with an empty vector releases the memory, which `clear()` would keep.
    std::vector<uint8_t>().swap(*dest);
    return status;
  }
  *max_len = size;
  return kOk;
}

}  // namespace firebase

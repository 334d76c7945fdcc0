#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "firebase/encodings/gzip.h"
#include "fuzz/fuzz_target.h"

namespace {

void SetFormat(uint8_t choice, firebase::ZLib* zlib) {
  switch (choice % 3) {
    case 0:
      zlib->SetGzipHeaderMode();
      break;
    case 1:
      zlib->SetNoHeaderMode(true);
      break;
    default:
      break;
  }
}

// `source` compressed with the settings that `settings` picks, into the room that
// MaxCompressedSize promises for every setting, and decompressed back.
void CompressBack(uint8_t choice, uint8_t settings, const std::vector<uint8_t>& source) {
  firebase::ZLib compressor;
  SetFormat(choice, &compressor);
  int window_bits = 8 + settings % 8;
  compressor.SetWindowBits(window_bits);
  compressor.SetMemoryLevel(1 + settings / 8 % 9);
  compressor.SetCompressionLevel(-1 + (settings / 72 + choice) % 11);
  std::vector<uint8_t> packed(firebase::ZLib::MaxCompressedSize(source.size()));
  size_t packed_size = packed.size();
  int status = compressor.Compress(packed.data(), &packed_size, source.data(), source.size());
  // zlib has no 256-byte window for raw deflate.
  if (window_bits == 8 && choice % 3 != 2) {
    if (status != firebase::ZLib::kStreamError) std::abort();
    return;
  }
  if (status != firebase::ZLib::kOk) std::abort();
  firebase::ZLib decompressor;
  SetFormat(choice, &decompressor);
  std::vector<uint8_t> back(source.size());
  size_t back_size = back.size();
  if (decompressor.Uncompress(back.data(), &back_size, packed.data(), packed_size) !=
          firebase::ZLib::kOk ||
      back_size != source.size() || back != source) {
    std::abort();
  }
}

}  // namespace

// The first byte picks the format and the output room; the rest is the stream. The last byte
// also picks the settings of a compression of the rest, which must fit and come back whole.
TARVEL_FUZZ_TARGET(Gzip) {
  if (size == 0) return 0;
  uint8_t choice = data[0];
  std::vector<uint8_t> source(data + 1, data + size);
  CompressBack(choice, data[size - 1], source);
  firebase::ZLib zlib;
  SetFormat(choice, &zlib);
  std::vector<uint8_t> out(static_cast<size_t>(choice) * 64);
  size_t out_size = out.size();
  int status = zlib.Uncompress(out.data(), &out_size, source.data(), source.size());
  if (status == firebase::ZLib::kOk && out_size > out.size()) std::abort();
  if (choice % 3 == 0) {
    std::vector<uint8_t> allocated;
    size_t max = 1 << 16;
    status = zlib.UncompressAllocating(&allocated, &max, source.data(), source.size());
    if (status == firebase::ZLib::kOk && allocated.size() != max) std::abort();
    // What decompresses must compress and decompress back to the same bytes.
    if (status == firebase::ZLib::kOk) {
      std::vector<uint8_t> packed(firebase::ZLib::MaxCompressedSize(max));
      size_t packed_size = packed.size();
      if (zlib.Compress(packed.data(), &packed_size, allocated.data(), allocated.size()) !=
          firebase::ZLib::kOk) {
        std::abort();
      }
      std::vector<uint8_t> back(max);
      size_t back_size = back.size();
      if (zlib.Uncompress(back.data(), &back_size, packed.data(), packed_size) !=
              firebase::ZLib::kOk ||
          back != allocated) {
        std::abort();
      }
    }
  }
  return 0;
}

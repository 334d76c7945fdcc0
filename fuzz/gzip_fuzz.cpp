/*
 * Runs arbitrary bytes through the decompressor, first into a buffer of fixed size and then, in
 * gzip header mode, into a vector that the call sizes itself. What the second way yields is
 * compressed and decompressed again. A failed step of that round trip or a differing byte aborts,
 * which the fuzzer sees as a crash.
 */
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "firebase/encodings/gzip.h"
#include "fuzz/fuzz_target.h"

// The first byte picks the format and the output room; the rest is the stream.
TARVEL_FUZZ_TARGET(Gzip) {
  if (size == 0) return 0;
  uint8_t choice = data[0];
  std::vector<uint8_t> source(data + 1, data + size);
  firebase::ZLib zlib;
  switch (choice % 3) {
    case 0:
      zlib.SetGzipHeaderMode();
      break;
    case 1:
      zlib.SetNoHeaderMode(true);
      break;
    default:
      break;
  }
  // The room runs from 0 bytes (first byte 0) to 16320 (255 * 64), so outputs that do not fit are
  // tried as well as those that do.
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

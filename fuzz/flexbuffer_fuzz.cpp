#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "firebase/support/variant_conversions.h"
#include "fuzz/fuzz_log.h"
#include "fuzz/fuzz_target.h"

TARVEL_FUZZ_TARGET(Flexbuffer) {
  static const bool quiet = (fuzz::QuietSupportLog(), true);
  static_cast<void>(quiet);
  // A copy of exactly `size` bytes, so that the sanitizer sees any read past the end.
  std::vector<uint8_t> bytes(data, data + size);
  firebase::Variant value = firebase::DecodeFlexBuffer(bytes.data(), bytes.size());
  // What decodes must also convert onward.
  (void)firebase::WriteJsonText(value);
  (void)firebase::EncodeFlexBuffer(value);
  return 0;
}

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "firebase/encodings/base64.h"
#include "fuzz/fuzz_target.h"

// Whatever decodes must encode back to a text that decodes to the same bytes.
TARVEL_FUZZ_TARGET(Base64) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string bytes;
  if (!firebase::DecodeBase64(text, &bytes)) return 0;
  std::string again;
  if (!firebase::EncodeBase64(bytes, &again, /*web_safe=*/true, /*keep_padding=*/false)) {
    std::abort();
  }
  std::string round_trip;
  if (!firebase::DecodeBase64(again, &round_trip) || round_trip != bytes) std::abort();
  // In place, too.
  if (!firebase::DecodeBase64(text, &text) || text != bytes) std::abort();
  return 0;
}

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "firebase/encodings/base64.h"
#include "fuzz/fuzz_target.h"

// Whatever decodes must encode back to a text that decodes to the same bytes, in every form of
// the encoding (either alphabet, with or without padding), and the same in place as aside.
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
  for (const bool web_safe : {false, true}) {
    for (const bool padding : {false, true}) {
      std::string encoded;
      if (!firebase::EncodeBase64(bytes, &encoded, web_safe, padding)) std::abort();
      if (padding && encoded.size() % 4 != 0) std::abort();
      std::string in_place = bytes;
      if (!firebase::EncodeBase64(in_place, &in_place, web_safe, padding) || in_place != encoded) {
        std::abort();
      }
      if (!firebase::DecodeBase64(encoded, &round_trip) || round_trip != bytes) std::abort();
    }
  }
  // In place, too.
  if (!firebase::DecodeBase64(text, &text) || text != bytes) std::abort();
  return 0;
}

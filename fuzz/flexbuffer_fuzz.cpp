#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "firebase/encodings/variant_conversions.h"
#include "flatbuffers/flexbuffers.h"
#include "fuzz/fuzz_target.h"

namespace {

// Every string and key of `value`, whatever bytes it holds, writes as a JSON string. (The whole
// value's text may repeat a name, where keys differ only in bytes that are not UTF-8, which
// our JSON reader refuses; so each string is checked on its own.)
bool EveryStringWritesAsJson(const firebase::Variant& value) {
  if (value.is_string()) {
    return firebase::ParseJsonText(firebase::WriteJsonText(value).c_str()).is_string();
  }
  if (value.is_vector()) {
    for (const firebase::Variant& element : value.vector()) {
      if (!EveryStringWritesAsJson(element)) return false;
    }
  }
  if (value.is_map()) {
    for (const auto& entry : value.map()) {
      if (!EveryStringWritesAsJson(entry.first) || !EveryStringWritesAsJson(entry.second)) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

TARVEL_FUZZ_TARGET(Flexbuffer) {
  // A copy of exactly `size` bytes, so that the sanitizer sees any read past the end.
  std::vector<uint8_t> bytes(data, data + size);
  firebase::Variant value = firebase::DecodeFlexBuffer(bytes.data(), bytes.size());
  // What decodes converts onward: to JSON text, and to a flexbuffer that the FlexBuffers
  // verifier accepts with its defaults.
  if (firebase::WriteJsonText(value).empty() || !EveryStringWritesAsJson(value)) std::abort();
  std::vector<uint8_t> again = firebase::EncodeFlexBuffer(value);
  if (!again.empty() && !flexbuffers::Verifier(again.data(), again.size()).VerifyBuffer()) {
    std::abort();
  }
  return 0;
}

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "firebase/encodings/variant_conversions.h"
#include "flatbuffers/flexbuffers.h"
#include "fuzz/fuzz_target.h"

// Whatever the reader takes, the writer writes as JSON that reads back to the same value, and
// the FlexBuffers encoder either refuses (a name with a zero byte, a string one level too deep)
// or makes a buffer that the FlexBuffers verifier accepts with its defaults and that decodes
// back to the value. (The reader makes no NaN, which would equal nothing.)
TARVEL_FUZZ_TARGET(Json) {
  // The parser reads zero-terminated text; a zero inside simply ends it.
  std::string text(reinterpret_cast<const char*>(data), size);
  firebase::Variant value = firebase::ParseJsonText(text.c_str());
  // Parsed values have text keys, no blobs and the parser's depth, so they always convert on.
  std::string written = firebase::WriteJsonText(value);
  if (written.empty()) std::abort();
  // Reading the text back gives the same value. The writer writes whole floating values like
  // integers, which read back as integers, so the texts are compared.
  if (firebase::WriteJsonText(firebase::ParseJsonText(written.c_str())) != written) std::abort();
  std::string pretty = firebase::WriteJsonText(value, true, " ");
  if (firebase::WriteJsonText(firebase::ParseJsonText(pretty.c_str())) != written) std::abort();
  std::vector<uint8_t> flex = firebase::EncodeFlexBuffer(value);
  if (flex.empty()) return 0;
  if (!flexbuffers::Verifier(flex.data(), flex.size()).VerifyBuffer()) std::abort();
  if (!(firebase::DecodeFlexBuffer(flex.data(), flex.size()) == value)) std::abort();
  return 0;
}

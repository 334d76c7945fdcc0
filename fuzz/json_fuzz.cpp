#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "firebase/support/variant_conversions.h"
#include "fuzz/fuzz_log.h"
#include "fuzz/fuzz_target.h"

TARVEL_FUZZ_TARGET(Json) {
  static const bool quiet = (fuzz::QuietSupportLog(), true);
  static_cast<void>(quiet);
  // The parser reads zero-terminated text; a zero inside simply ends it.
  std::string text(reinterpret_cast<const char*>(data), size);
  firebase::Variant value = firebase::ParseJsonText(text.c_str());
  // Parsed values have text keys, no blobs and the parser's depth, so they always convert on.
  if (firebase::WriteJsonText(value).empty()) std::abort();
  std::vector<uint8_t> flex = firebase::EncodeFlexBuffer(value);
  if (flex.empty()) std::abort();
  // A value holding NaN equals nothing, not even itself.
  if (value == value &&  // NOLINT(misc-redundant-expression)
      !(firebase::DecodeFlexBuffer(flex.data(), flex.size()) == value)) {
    std::abort();
  }
  return 0;
}

#ifndef FIREBASE_SUPPORT_VARIANT_CONVERSIONS_H_
#define FIREBASE_SUPPORT_VARIANT_CONVERSIONS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "firebase/support/variant.h"
#include "flatbuffers/flexbuffers.h"

// Conversions between `Variant` and JSON text or FlexBuffers (the schema-less binary form of
// the FlatBuffers library). Any thread may call them; they keep no state.
//
// Errors: a conversion that fails logs one Error-level line and returns its empty result
// (empty text, an empty buffer, or null). Values nested deeper than `kMaxVariantNestingDepth`
// containers fail in every direction, so neither input nor output can exhaust the stack.

namespace firebase {

// Containers (vectors and maps) on the path from the root to the deepest value; the FlatBuffers
// JSON parser itself accepts 64 nested arrays.
constexpr int kMaxVariantNestingDepth = 64;

// JSON text of `value`; empty on failure (a blob anywhere, a map key that is not integer,
// floating, boolean or string, or too deep). Map entries come in map order, keys written as
// their `AsString` text; non-finite floating values are written as null.
[[nodiscard]] std::string WriteJsonText(const Variant& value);
// The same, laid out on lines: each element or entry on its own line, indented by
// `indentation` plus two spaces per level, and a space after each colon.
[[nodiscard]] std::string WriteJsonText(const Variant& value, bool pretty,
                                        const std::string& indentation);

// A finished FlexBuffer holding `value`; empty on failure (same rules as JSON text).
[[nodiscard]] std::vector<uint8_t> EncodeFlexBuffer(const Variant& value);

// The value at `reference`, which must point into a buffer that is known to be well formed
// (one made by `EncodeFlexBuffer` or a FlexBuffers builder): bytes from outside go through the
// overload below. Blobs and unknown types become null with a log line.
[[nodiscard]] Variant DecodeFlexBuffer(const flexbuffers::Reference& reference);
// The root value of the untrusted `size` bytes at `data`: verified first (and every key checked
// to end inside them, which the FlexBuffers verifier does not do), null with a log line when
// they are not a well-formed FlexBuffer.
[[nodiscard]] Variant DecodeFlexBuffer(const uint8_t* data, size_t size);

// Parses zero-terminated JSON text with the FlatBuffers parser in its FlexBuffers mode (no
// schema) and converts the root; null for a null `text` or a parse failure (logged).
[[nodiscard]] Variant ParseJsonText(const char* text);

}  // namespace firebase

#endif  // FIREBASE_SUPPORT_VARIANT_CONVERSIONS_H_

#ifndef FIREBASE_ENCODINGS_VARIANT_CONVERSIONS_H_
#define FIREBASE_ENCODINGS_VARIANT_CONVERSIONS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "firebase/encodings/variant.h"
#include "flatbuffers/flexbuffers.h"

// Conversions between `Variant` and JSON text or FlexBuffers (the schema-less binary form of
// the FlatBuffers library). Any thread may call them; they keep no state.
//
// Errors: a conversion that fails logs one Error-level line and returns its empty result
// (empty text, an empty buffer, or null). Values nested deeper than `kMaxVariantNestingDepth`
// containers fail in every direction, so neither input nor output can exhaust the stack.

namespace firebase {

// Containers (vectors and maps) on the path from the root to the deepest value. In a flexbuffer
// a string is a vector of bytes and counts as one level more, as the FlexBuffers verifier counts
// it: so what `EncodeFlexBuffer` makes passes that verifier with its default depth, which is this.
constexpr int kMaxVariantNestingDepth = 64;

// JSON text of `value`; empty on failure (a blob anywhere, a map key that is not integer,
// floating, boolean or string, or too deep). Map entries come in map order, keys written as
// their `AsString` text; non-finite floating values are written as null. The text is always
// JSON (RFC 8259): bytes of a string that are not UTF-8 are written as U+FFFD, one for each
// maximal subpart of a broken sequence, and every other non-ASCII character as a \u escape.
[[nodiscard]] std::string WriteJsonText(const Variant& value);
// The same, laid out on lines: each element or entry on its own line, indented by
// `indentation` plus two spaces per level, and a space after each colon.
[[nodiscard]] std::string WriteJsonText(const Variant& value, bool pretty,
                                        const std::string& indentation);

// A finished FlexBuffer holding `value`; empty on failure (same rules as JSON text, and also a
// map key with a zero byte inside, which a FlexBuffers key cannot hold, since it ends at one).
[[nodiscard]] std::vector<uint8_t> EncodeFlexBuffer(const Variant& value);

// The value at `reference`, which must point into a buffer that is known to be well formed
// (one made by `EncodeFlexBuffer` or a FlexBuffers builder): bytes from outside go through the
// overload below. Blobs, unsigned integers above INT64_MAX (a Variant's integer is signed) and
// unknown types become null with a log line.
[[nodiscard]] Variant DecodeFlexBuffer(const flexbuffers::Reference& reference);
// The root value of the untrusted `size` bytes at `data`: verified first (and every key checked
// to end inside them, which the FlexBuffers verifier does not do), null with a log line when
// they are not a well-formed FlexBuffer.
[[nodiscard]] Variant DecodeFlexBuffer(const uint8_t* data, size_t size);

// Parses zero-terminated JSON text; null for a null `text` or for text that is not JSON
// (logged with what and where). Strict RFC 8259: no comments, trailing commas, unquoted names,
// leading zeros or "+", bare dots, infinities or NaN; strings of UTF-8, standard escapes only,
// escaped surrogates only in pairs; names unique within an object. Integers that fit 64 bits
// become integers; others, "-0", and numbers with a fraction or exponent floating values. A
// number beyond the floating range is refused, one below it reads as zero. Containers nest at
// most kMaxVariantNestingDepth deep. Strings and names keep every character, zeros included.
[[nodiscard]] Variant ParseJsonText(const char* text);

}  // namespace firebase

#endif  // FIREBASE_ENCODINGS_VARIANT_CONVERSIONS_H_

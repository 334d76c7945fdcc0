#ifndef FIREBASE_ENCODINGS_BASE64_H_
#define FIREBASE_ENCODINGS_BASE64_H_

#include <string>

// Base64 (RFC 4648) in its standard alphabet (section 4, "+" and "/") and its web-safe
// alphabet (section 5, "-" and "_"). Any thread may call these; they keep no state. Input and
// output may be the same string.
//
// Errors: the functions return false (leaving the output as it was) for input that is not
// base64, and for a null output.

namespace firebase {

// Encodes the bytes of `input` into `*output`: four characters for every three bytes, the last
// group padded with "=" when `keep_padding` (and cut short without it).
[[nodiscard]] bool EncodeBase64(const std::string& input, std::string* output,
                                bool web_safe = false, bool keep_padding = true);

// Decodes `input` in either alphabet (or a mix), with or without its padding, into `*output`.
// Fails on any other character, on a length of 4k + 1, on "=" anywhere but the end of a
// complete last group, and on set bits in the padding positions (a text that no encoder
// writes).
[[nodiscard]] bool DecodeBase64(const std::string& input, std::string* output);

}  // namespace firebase

#endif  // FIREBASE_ENCODINGS_BASE64_H_

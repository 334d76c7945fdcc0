#ifndef FIREBASE_SUPPORT_UTF8_H_
#define FIREBASE_SUPPORT_UTF8_H_

// Well-formed UTF-8 (RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF), and
// the one repair of text that is not: each maximal subpart of an ill-formed sequence (a lead
// byte and the continuation bytes that are valid for it, or a stray byte) becomes one U+FFFD,
// the Unicode standard's recommended practice and what the Windows conversion calls do. Every
// replacement of bad bytes in the runtime is this one, so that a text comes out the same on
// both systems. Any thread.
//
// Errors: none; any bytes are taken.

#include <cstddef>
#include <string>

namespace firebase {

// Whether the `size` bytes at `text` are well-formed UTF-8.
bool IsUtf8(const char* text, size_t size);

// The `size` bytes at `text` with each maximal ill-formed subpart replaced by U+FFFD.
std::string RepairUtf8(const char* text, size_t size);

}  // namespace firebase

#endif  // FIREBASE_SUPPORT_UTF8_H_

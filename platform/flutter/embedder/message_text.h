#ifndef PLATFORM_FLUTTER_EMBEDDER_MESSAGE_TEXT_H_
#define PLATFORM_FLUTTER_EMBEDDER_MESSAGE_TEXT_H_

// Errors: none; any bytes give a text, those that are not one value as hex.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarvel_engine {

// One channel message as readable text, for the transcript: the standard codec's values
// written like JSON (strings quoted, lists in brackets, maps in braces, typed lists with their
// element type), and a value under a custom type byte (128 and up) as "#<type>" followed by
// the value that forms its body, which is how the plugins of this system write records.
// Zero bytes are "(empty)". Bytes that are not one such value (truncated, trailing bytes,
// unknown types, nested deeper than 64) are written as "undecodable: " and their hex digits,
// at most 256 bytes of them. Never reads outside the bytes; any thread.
std::string MessageToText(const uint8_t* message, size_t size);

}  // namespace tarvel_engine

#endif  // PLATFORM_FLUTTER_EMBEDDER_MESSAGE_TEXT_H_

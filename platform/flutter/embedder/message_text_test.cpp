/*
 * Checks MessageToText from both sides: bytes that are one value must give the exact text, and
 * others must come out as hex. Two tables hold messages written by hand, and a third test goes
 * past the depth and hex limits. The last one has no expected text for its 20000 random messages,
 * so it checks properties instead: the hex must match the input, and no shorter part of a decoded
 * message may decode.
 */
#include "platform/flutter/embedder/message_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace tarvel_engine {
namespace {

using Bytes = std::vector<uint8_t>;

// One row: the wire bytes and the text they must give, with a name that marks the row when it
// fails.
struct Case {
  const char* name;
  Bytes message;
  const char* text;
};

TEST(MessageTextTest, WritesEachStandardValue) {
  const Case kCases[] = {
      {"null", {0}, "null"},
      {"true and false in a list", {12, 2, 1, 2}, "[true, false]"},
      {"int32", {3, 0xFE, 0xFF, 0xFF, 0xFF}, "-2"},
      {"int64", {4, 1, 0, 0, 0, 0, 0, 0, 0}, "1"},
      {"float64 aligned to 8", {6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}, "1.5"},
      {"string with quote and newline", {7, 4, 'a', '"', '\n', 1}, "\"a\\\"\\n\\u0001\""},
      {"uint8 list", {8, 2, 7, 9}, "uint8[7, 9]"},
      {"int32 list aligned to 4", {9, 1, 0, 0, 5, 0, 0, 0}, "int32[5]"},
      {"map", {13, 1, 7, 1, 'k', 0}, "{\"k\": null}"},
      {"custom record", {129, 12, 1, 7, 1, 'x'}, "#129[\"x\"]"},
      {"three-byte size", {7, 254, 1, 0, 'z'}, "\"z\""},
      {"empty", {}, "(empty)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MessageToText(c.message.data(), c.message.size()), c.text);
  }
}

TEST(MessageTextTest, BytesThatAreNotOneValueAreShownAsHex) {
  const Case kCases[] = {
      {"truncated string", {7, 5, 'a'}, "undecodable: 070561"},
      {"trailing byte", {0, 0}, "undecodable: 0000"},
      {"unknown type", {5}, "undecodable: 05"},
      {"list longer than the bytes", {12, 200}, "undecodable: 0cc8"},
      {"five-byte size past the end",
       {8, 255, 0xFF, 0xFF, 0xFF, 0x7F},
       "undecodable: 08ffffffff7f"},
      {"custom type without a body", {130}, "undecodable: 82"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MessageToText(c.message.data(), c.message.size()), c.text);
  }
}

TEST(MessageTextTest, DeepNestingAndLongInputStayBounded) {
  Bytes nested;
  for (int i = 0; i < 100; ++i) {
    nested.push_back(12);
    nested.push_back(1);
  }
  // The innermost null sits at depth 101, past the limit of 64.
  nested.push_back(0);
  EXPECT_EQ(MessageToText(nested.data(), nested.size()).rfind("undecodable: ", 0), 0u);
  // 0xEE is a custom type byte, so each one wraps the next until the depth limit stops it. Only
  // the first 256 bytes are then shown, as 512 digits.
  Bytes long_message(5000, 0xEE);
  std::string text = MessageToText(long_message.data(), long_message.size());
  EXPECT_EQ(text.size(),
            std::string("undecodable: ").size() + 512 + std::string("... (5000 bytes)").size());
}

std::string Hex(const uint8_t* bytes, size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < size; ++i) {
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 15];
  }
  return hex;
}

// Decoded text cannot begin this way: even a string holding these words starts with its quote.
bool Undecodable(const std::string& text) { return text.rfind("undecodable: ", 0) == 0; }

// Transcript text is made of whatever the Dart side sends: random bytes must never make it read
// outside the message (run under the sanitizers, or crash here). Bytes that are one value are
// one value only whole: no shorter part of them is one; bytes that are not are shown as they
// are.
TEST(MessageTextTest, SeededRandomMessagesAreDescribedOrShownAsTheyAre) {
  // The fixed seed gives the same messages on every run, so a failure can be repeated.
  std::mt19937 random(20261215);
  int decoded = 0;
  for (int round = 0; round < 20000; ++round) {
    Bytes message(1 + random() % 64);
    // About one byte in 16 is a custom type from 128 to 131; the rest are 0 to 15, which favours
    // standard type bytes and short sizes.
    for (uint8_t& b : message)
      b = static_cast<uint8_t>(random() % 16 == 0 ? 128 + random() % 4 : random() % 16);
    std::string text = MessageToText(message.data(), message.size());
    SCOPED_TRACE(Hex(message.data(), message.size()));
    if (Undecodable(text)) {
      // Messages have at most 64 bytes here, so the hex is never cut and can be compared whole.
      EXPECT_EQ(text, "undecodable: " + Hex(message.data(), message.size()));
      continue;
    }
    ++decoded;
    // Starts at 1, because zero bytes give "(empty)" rather than hex.
    for (size_t size = 1; size < message.size(); ++size) {
      ASSERT_TRUE(Undecodable(MessageToText(message.data(), size))) << "the first " << size;
    }
  }
  // Both kinds came up often enough to mean something.
  EXPECT_GT(decoded, 100);
  // At least 1001 of the 20000 rounds must have taken the hex branch.
  EXPECT_LT(decoded, 19000);
}

}  // namespace
}  // namespace tarvel_engine

/*
 * Checks the Base64 encoder and decoder against fixed vectors, malformed texts and random round
 * trips. A small helper wraps the encoder for the tests that compare its text, and the decoder is
 * called directly so that both its result and its output string can be examined. The tests share
 * no state and need no particular order.
 */
#include "firebase/encodings/base64.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace firebase {
namespace {

// The output starts non-empty, so an encoder that appended to it, or left it alone for empty
// input, would fail the caller's comparison.
std::string Encode(const std::string& input, bool web_safe, bool keep_padding) {
  std::string output = "previous";
  EXPECT_TRUE(EncodeBase64(input, &output, web_safe, keep_padding));
  return output;
}

TEST(Base64Test, EncodesTheRfcVectorsWithAndWithoutPadding) {
  struct Case {
    const char* input;
    const char* padded;
  };
  const Case cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    std::string unpadded = c.padded;
    while (!unpadded.empty() && unpadded.back() == '=') unpadded.pop_back();
    // One expected text serves both alphabets because none of the vectors contains a character in
    // which they differ.
    for (bool web_safe : {false, true}) {
      EXPECT_EQ(Encode(c.input, web_safe, true), c.padded);
      EXPECT_EQ(Encode(c.input, web_safe, false), unpadded);
    }
  }
}

TEST(Base64Test, TheAlphabetsDifferInTheirLastTwoCharacters) {
  // The bits 11111011 11111111 split into 111110, 111111 and 1111 filled up with 00, which gives
  // the values 62, 63 and 60. The first two are where the alphabets differ, and 60 is "8" in both.
  const std::string bytes("\xFB\xFF", 2);
  EXPECT_EQ(Encode(bytes, true, true), "-_8=");
  EXPECT_EQ(Encode(bytes, true, false), "-_8");
  EXPECT_EQ(Encode(bytes, false, true), "+/8=");
  EXPECT_EQ(Encode(bytes, false, false), "+/8");
  for (const char* text : {"-_8=", "-_8", "+/8=", "+/8", "+_8", "-/8="}) {
    SCOPED_TRACE(text);
    std::string decoded;
    ASSERT_TRUE(DecodeBase64(text, &decoded));
    EXPECT_EQ(decoded, bytes);
  }
}

TEST(Base64Test, DecodeRefusesWhatNoEncoderWrites) {
  const char* const texts[] = {
      "A",         // Length 4k + 1.
      "Zm9vY",     // Length 4k + 1.
      "QQ=A",      // "=" in the third position followed by a character.
      "Q===",      // "=" in the second position.
      "====",      // Nothing but padding.
      "=QQQ",      // "=" first.
      "QQ==QQ==",  // Padding before the last group.
      "QUE=QUFB",  // Padding before the last group.
      "QQ=",       // Cut padding: its length cannot be told.
      "Q=",        // Cut padding.
      "QR==",      // Bits behind the last whole byte: "R" leaves a 1 bit.
      "QUF=",      // "F" leaves a 1 bit.
      "QUF",       // The same without padding.
      "-_9",       // "9" leaves a 1 bit.
      "Zm9\n",     // Line feed.
      "Zm 9",      // Blank.
      "Zm9*",      // Outside both alphabets.
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    // An output that was cleared or partly written before the refusal would no longer equal this
    // value.
    std::string output = "kept";
    EXPECT_FALSE(DecodeBase64(text, &output));
    EXPECT_EQ(output, "kept");
  }
}

TEST(Base64Test, EveryByteOutsideTheAlphabetsFailsInEveryPosition) {
  const std::string valid = "Zm9vYmFy";
  for (int byte = 0; byte < 256; ++byte) {
    char c = static_cast<char>(byte);
    bool in_alphabets = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '/' || c == '_';
    // "=" is left out because its validity depends on its position, which the refusal test above
    // covers.
    if (in_alphabets || c == '=') continue;
    for (size_t position = 0; position < valid.size(); ++position) {
      std::string text = valid;
      // Assigning into a std::string keeps the length at 8 even for byte 0, so the length rule
      // cannot cause the failure.
      text[position] = c;
      std::string output;
      EXPECT_FALSE(DecodeBase64(text, &output)) << "byte " << byte << " at " << position;
    }
  }
}

TEST(Base64Test, EveryLengthOfTheForm4kPlus1Fails) {
  for (size_t k = 0; k < 20; ++k) {
    std::string output;
    // "A" stands for six zero bits, so no set padding bit can be the reason for the refusal, only
    // the length.
    EXPECT_FALSE(DecodeBase64(std::string(4 * k + 1, 'A'), &output)) << 4 * k + 1;
  }
}

TEST(Base64Test, RandomBytesOfEveryLengthRoundTripInBothAlphabets) {
  // The fixed seed gives the same bytes on every run, so a failure can be reproduced.
  std::mt19937 random(4648);
  for (size_t size = 0; size <= 200; ++size) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    for (bool web_safe : {false, true}) {
      for (bool keep_padding : {false, true}) {
        SCOPED_TRACE(testing::Message()
                     << size << " web-safe " << web_safe << " padding " << keep_padding);
        std::string text = Encode(bytes, web_safe, keep_padding);
        // For size 4 this expects 6 / 3 * 4 = 8 characters with padding and 18 / 3 = 6 without.
        EXPECT_EQ(text.size(), keep_padding ? (size + 2) / 3 * 4 : (size * 4 + 2) / 3);
        std::string decoded;
        ASSERT_TRUE(DecodeBase64(text, &decoded));
        EXPECT_EQ(decoded, bytes);
      }
    }
  }
}

TEST(Base64Test, InputAndOutputMayBeTheSameString) {
  std::string text = "foobar!";
  // Encoding grows the string from 7 to 10 characters and decoding shrinks it again, so both
  // directions of overlap are covered.
  ASSERT_TRUE(EncodeBase64(text, &text, true, false));
  EXPECT_EQ(text, "Zm9vYmFyIQ");
  ASSERT_TRUE(DecodeBase64(text, &text));
  EXPECT_EQ(text, "foobar!");
}

TEST(Base64Test, NullOutputFails) {
  EXPECT_FALSE(EncodeBase64("x", nullptr));
  EXPECT_FALSE(DecodeBase64("eA==", nullptr));
}

}  // namespace
}  // namespace firebase

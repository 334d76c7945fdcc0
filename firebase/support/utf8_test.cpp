#include "firebase/support/utf8.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace firebase {
namespace {

const std::string r = "\xEF\xBF\xBD";

// Each maximal ill-formed subpart (a lead byte and the continuation bytes that are valid for
// it, or a stray byte) becomes one U+FFFD; well-formed text stays as it is.
TEST(Utf8Test, EachMaximalIllFormedSubpartBecomesOneReplacement) {
  struct Case {
    const char* name;
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"ASCII with a zero", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
       "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"stray continuation byte", "a\x80z", "a" + r + "z"},
      {"lead bytes that never start a sequence", "\xC0\xC1\xF5\xFF", r + r + r + r},
      {"overlong two-byte form", "\xC0\xAF", r + r},
      {"overlong three-byte form", "\xE0\x80\x80", r + r + r},
      {"encoded surrogate", "\xED\xA0\x80", r + r + r},
      {"last code point before the surrogates", "\xED\x9F\xBF", "\xED\x9F\xBF"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
      {"overlong four-byte form", "\xF0\x8F\xBF\xBF", r + r + r + r},
      {"truncated lead before a letter", "\xE2Z", r + "Z"},
      {"truncated three-byte form at the end", "\xE2\x82", r},
      {"truncated four-byte form at the end", "\xF0\x90\x80", r},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RepairUtf8(c.input.data(), c.input.size()), c.expected);
    EXPECT_EQ(IsUtf8(c.input.data(), c.input.size()), c.input == c.expected);
  }
}

// Whatever the bytes, the repair is UTF-8, changes nothing more when repeated, and changes
// exactly the texts that are not UTF-8.
TEST(Utf8Test, AnyBytesRepairToUtf8ThatStaysAsItIs) {
  static const unsigned char kBytes[] = {'a',  0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0,
                                         0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
  std::mt19937 random(20261216);
  for (int round = 0; round < 5000; ++round) {
    // Mostly bytes at the edges of the UTF-8 ranges.
    std::string bytes(1 + random() % 12, '\0');
    for (char& b : bytes) b = static_cast<char>(kBytes[random() % sizeof(kBytes)]);
    SCOPED_TRACE(::testing::PrintToString(bytes));
    std::string repaired = RepairUtf8(bytes.data(), bytes.size());
    EXPECT_TRUE(IsUtf8(repaired.data(), repaired.size()));
    EXPECT_EQ(RepairUtf8(repaired.data(), repaired.size()), repaired);
    EXPECT_EQ(IsUtf8(bytes.data(), bytes.size()), repaired == bytes);
  }
}

}  // namespace
}  // namespace firebase

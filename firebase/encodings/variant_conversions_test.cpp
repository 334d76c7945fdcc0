/*
 * Checks the conversions between Variant trees, JSON text and FlexBuffers by comparing exact
 * texts, values and log lines. Small helpers build the input trees, and most tests walk a table of
 * named rows, with SCOPED_TRACE telling which row failed. Where logging matters, a LogCapture is
 * opened in the scope of one conversion and its lines are read right after it, so moving a
 * conversion into or out of that scope changes the count. Flexbuffers under test come from the
 * encoder, from a FlexBuffers builder, or from bytes written by hand. Nesting is probed at the
 * limit and one level past it.
 */
#include "firebase/encodings/variant_conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "testing/log_capture.h"

namespace firebase {
namespace {

using testing_support::LogCapture;

// Payload of the blobs in these tests. Each use expects a refusal or a null, so the byte values do
// not matter, just that there are at least three of them.
const uint8_t kBytes[] = {1, 2, 3};

// The pair type is the element type of std::map<Variant, Variant>, const key included, so the list
// goes straight to the map's constructor. The map sorts the entries, and of two equal keys it
// keeps the first.
Variant Map(std::initializer_list<std::pair<const Variant, Variant>> entries) {
  return Variant(std::map<Variant, Variant>(entries));
}

// Takes Variants, so numbers, texts and nested Vector or Map calls can stand side by side in one
// braced list.
Variant Vector(std::initializer_list<Variant> elements) {
  return Variant(std::vector<Variant>(elements));
}

// `depth` vectors, one inside the other, around `innermost`.
Variant NestedVectors(int depth, const Variant& innermost = Variant(1)) {
  // Depth 0 returns `innermost` itself. With the default innermost integer, which takes no level
  // of its own, a depth of kMaxVariantNestingDepth is exactly at the limit.
  Variant value = innermost;
  // The inner braces make a list of one element, so each round adds one container: two rounds
  // around 1 give [[1]].
  for (int i = 0; i < depth; ++i) value = Vector({value});
  return value;
}

// `depth` maps, one inside the other, each holding the next under "k", around `innermost`.
Variant NestedMaps(int depth, const Variant& innermost) {
  Variant value = innermost;
  // Two rounds around 1 give {"k":{"k":1}}. The key stays the same at each depth, so the depth
  // alone varies.
  for (int i = 0; i < depth; ++i) value = Map({{"k", value}});
  return value;
}

// A small tree with a map, a vector, a map inside it and a vector inside that, shared by the
// writer, flexbuffer and parser tests.
Variant HeartbeatsLike() {
  Variant map = Variant::EmptyMap();
  // "version" goes in before "heartbeats" on purpose of the order test: the written text has
  // "heartbeats" first, which shows that map order and not insertion order decides.
  map.map()[Variant("version")] = Variant("2");
  map.map()[Variant("heartbeats")] =
      Vector({Map({{"agent", "A"}, {"dates", Vector({"D1", "D2"})}})});
  return map;
}

TEST(WriteJsonTextTest, MapKeysComeInMapOrderWithoutSpaces) {
  EXPECT_EQ(WriteJsonText(HeartbeatsLike()),
            R"({"heartbeats":[{"agent":"A","dates":["D1","D2"]}],"version":"2"})");
}

TEST(WriteJsonTextTest, ScalarsAndKeys) {
  struct Case {
    const char* name;
    Variant value;
    const char* json;
  };
  const double infinity = std::numeric_limits<double>::infinity();
  // Floating values are written with up to 17 significant digits, enough for a double to read back
  // exactly, hence 0.10000000000000001. A whole one loses its point: 2.0 becomes "2", which parses
  // as an integer. A floating key takes another path, its `AsString` text, hence the different
  // digits of 0.1 there. The integer 1 and the text "1" are distinct keys in the map but give the
  // same name twice, a text that ParseJsonText would refuse as a duplicate name.
  const Case cases[] = {
      {"null", Variant(), "null"},
      {"integer", Variant(INT64_MIN), "-9223372036854775808"},
      {"seventeen digits", Variant(0.1), "0.10000000000000001"},
      {"whole floating", Variant(2.0), "2"},
      {"large floating", Variant(1e20), "1e+20"},
      {"small floating", Variant(-1.5e-7), "-1.4999999999999999e-07"},
      {"negative zero", Variant(-0.0), "-0"},
      {"infinity", Variant(infinity), "null"},
      {"NaN", Variant(std::numeric_limits<double>::quiet_NaN()), "null"},
      {"booleans", Vector({true, false}), "[true,false]"},
      {"empty containers", Vector({Variant::EmptyVector(), Variant::EmptyMap()}), "[[],{}]"},
      {"integer and text key of the same digits", Map({{1, "i"}, {"1", "s"}}),
       R"({"1":"i","1":"s"})"},
      {"floating and boolean keys", Map({{0.1, 1}, {true, 2}}),
       R"({"0.1000000000000000":1,"true":2})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WriteJsonText(c.value), c.json);
  }
}

TEST(WriteJsonTextTest, StringsAreEscapedByTheFlatBuffersEscaper) {
  struct Case {
    const char* name;
    std::string text;
    const char* json;
  };
  // The row with a zero byte passes a length, as a plain literal would end at the zero. The row
  // beyond U+FFFF shows the surrogate arithmetic: the bytes are U+1F600, less 0x10000 is 0xF600;
  // its upper ten bits, 0x3D, give D83D and its lower ten, 0x200, give DE00.
  const Case cases[] = {
      {"named escapes", "\b\t\n\f\r\"\\", R"("\b\t\n\f\r\"\\")"},
      {"printable ASCII", " ~/'", R"(" ~/'")"},
      {"control and delete", "\x01\x7F", R"("\u0001\u007F")"},
      {"zero byte", std::string("a\0b", 3), R"("a\u0000b")"},
      {"two-byte UTF-8", "\xC3\xA9", R"("\u00E9")"},
      {"beyond U+FFFF", "\xF0\x9F\x98\x80", R"("\uD83D\uDE00")"},
      {"invalid byte", "a\xFF", R"("a\uFFFD")"},
      {"cut sequence at the end", "\xE2\x82", R"("\uFFFD")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same text is written from two kinds of string Variant, since the result must not depend
    // on how the string is held.
    EXPECT_EQ(WriteJsonText(Variant(c.text)), c.json);
    EXPECT_EQ(WriteJsonText(Variant::FromMutableString(c.text)), c.json);
  }
  // A static string whose lone lead byte is followed directly by the terminating zero: the missing
  // continuation bytes must not be looked for beyond it.
  EXPECT_EQ(WriteJsonText(Variant::FromStaticString("\xE2")), R"("\uFFFD")");
}

// JSON text is UTF-8, so bytes that are not become U+FFFD, one for each maximal subpart of a
// sequence (the Unicode standard's recommended practice, which Python's decoder follows too).
TEST(WriteJsonTextTest, BytesThatAreNotUtf8BecomeReplacementCharacters) {
  struct Case {
    const char* name;
    std::string text;
    const char* json;
  };
  // A subpart ends where the next byte can no longer continue the sequence. E0 needs A0 to BF
  // next, so E0 80 80 breaks at once and gives three marks, while F0 9F 98 is a sound beginning
  // and gives one. In the long example F1 80 80, E1 80 and C2 give one mark each before "b". The
  // literal before "A" is split because a hex escape swallows each hex digit that follows, and
  // \x98A would be a single escape.
  const Case cases[] = {
      {"lone continuation byte", "\x80", R"("\uFFFD")"},
      {"overlong slash", "\xC0\xAF", R"("\uFFFD\uFFFD")"},
      {"overlong three-byte form", "\xE0\x80\x80", R"("\uFFFD\uFFFD\uFFFD")"},
      {"encoded surrogate", "\xED\xA0\x80", R"("\uFFFD\uFFFD\uFFFD")"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", R"("\uFFFD\uFFFD\uFFFD\uFFFD")"},
      {"never a lead byte", "\xF5\xFE", R"("\uFFFD\uFFFD")"},
      {"cut four-byte sequence before ASCII",
       "\xF0\x9F\x98"
       "A",
       R"("\uFFFDA")"},
      {"cut sequence before a zero byte", std::string("\xC3\0x", 3), R"("\uFFFD\u0000x")"},
      {"the Unicode standard's example", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
       R"("a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd")"},
      {"valid sequences around an invalid one", "\xC3\xA9\xE4\xF0\x9F\x98\x80",
       R"("\u00E9\uFFFD\uD83D\uDE00")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The replacement must leave the bytes after a broken sequence alone: an ASCII letter or a
    // zero byte that cuts it short is still written as itself.
    EXPECT_EQ(WriteJsonText(Variant(c.text)), c.json);
    // As a map key, too.
    EXPECT_EQ(WriteJsonText(Map({{c.text, 1}})), std::string("{") + c.json + ":1}");
  }
}

TEST(WriteJsonTextTest, PrettyFormIndentsEachLevelByTwoMoreSpaces) {
  Variant value = Map({{"a", Vector({1, 2})}, {"b", Variant::EmptyMap()}, {"c", Map({{"d", 3}})}});
  // The opening bracket gets no indentation, and an empty container stays on one line as {}. The
  // numbers in "a" stand at level two, so four spaces; the bracket that closes them goes back to
  // two.
  EXPECT_EQ(WriteJsonText(value, true, ""),
            "{\n"
            "  \"a\": [\n"
            "    1,\n"
            "    2\n"
            "  ],\n"
            "  \"b\": {},\n"
            "  \"c\": {\n"
            "    \"d\": 3\n"
            "  }\n"
            "}");
  // With a tab as indentation the element line is the tab plus two spaces, and the closing bracket
  // line is the tab alone. The first line does not get the tab.
  EXPECT_EQ(WriteJsonText(Vector({1}), true, "\t"), "[\n\t  1\n\t]");
  // Without `pretty` the indentation has no effect, whatever it holds.
  EXPECT_EQ(WriteJsonText(value, false, "ignored"), R"({"a":[1,2],"b":{},"c":{"d":3}})");
}

TEST(WriteJsonTextTest, FailuresGiveEmptyTextAndAnErrorLine) {
  struct Case {
    const char* name;
    Variant value;
    const char* message;
  };
  // Some rows fail after part of the text could already be written, such as the vector whose first
  // element is a plain 1; the result must be empty there too, not a fragment. The key rows expect
  // the key message even for a blob key, so a bad key is reported as a key and not as a blob.
  const Case cases[] = {
      {"blob", Variant::FromStaticBlob(kBytes, 3), "Variants containing blobs are not supported."},
      {"vector holding a blob", Vector({1, Variant::FromMutableBlob(kBytes, 3)}),
       "Variants containing blobs are not supported."},
      {"map value blob", Map({{"k", Variant::FromStaticBlob(kBytes, 1)}}),
       "Variants containing blobs are not supported."},
      {"vector key", Map({{Vector({1}), 1}}),
       "Variants of non-fundamental types may not be used as map keys."},
      {"null key", Map({{Variant(), 1}}),
       "Variants of non-fundamental types may not be used as map keys."},
      {"blob key", Map({{Variant::FromStaticBlob(kBytes, 1), 1}}),
       "Variants of non-fundamental types may not be used as map keys."},
      {"too deep", NestedVectors(kMaxVariantNestingDepth + 1),
       "Variants nested deeper than 64 levels are not supported."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool pretty : {false, true}) {
      // A fresh capture for each conversion. Comparing with a list of one text also demands that a
      // failure deep in the tree is logged once, not again by each container around it.
      LogCapture capture;
      EXPECT_EQ(WriteJsonText(c.value, pretty, ""), "");
      EXPECT_EQ(capture.Texts(kLogLevelError), std::vector<std::string>{c.message});
    }
  }
  // The limit itself is allowed: 64 opening brackets, the 1, and 64 closing ones. Together with
  // the "too deep" row at 65 this pins the boundary from both sides.
  EXPECT_EQ(
      WriteJsonText(NestedVectors(kMaxVariantNestingDepth)),
      std::string(kMaxVariantNestingDepth, '[') + "1" + std::string(kMaxVariantNestingDepth, ']'));
}

TEST(FlexBufferTest, EncodedValuesDecodeToTheSameValue) {
  // The floating values differ in what they need: 0.5 fits a 32-bit float, 0.1 would lose digits
  // there, and 1e300 is beyond its range. The text with a zero inside has an explicit length of 11
  // so that the part after the zero is included. Map keys here are texts, because keys of other
  // types come back as text and would not compare equal.
  const Variant values[] = {
      Variant(),
      Variant(-42),
      Variant(INT64_MAX),
      Variant(0.5),
      Variant(0.1),
      Variant(1e300),
      Variant(true),
      Variant(""),
      Variant("short"),
      Variant::FromStaticString("a static text longer than sixteen"),
      Variant(std::string("zero\0inside", 11)),
      Variant::EmptyVector(),
      Variant::EmptyMap(),
      HeartbeatsLike(),
      Vector({1, 2.5, "three", Vector({false}), Map({{"k", Variant()}})}),
      NestedVectors(kMaxVariantNestingDepth),
  };
  for (const Variant& value : values) {
    SCOPED_TRACE(WriteJsonText(value));
    std::vector<uint8_t> buffer = EncodeFlexBuffer(value);
    ASSERT_FALSE(buffer.empty());
    // Both overloads must agree: the first verifies the bytes, the second trusts the reference and
    // goes straight to reading.
    EXPECT_EQ(DecodeFlexBuffer(buffer.data(), buffer.size()), value);
    EXPECT_EQ(DecodeFlexBuffer(flexbuffers::GetRoot(buffer)), value);
  }
}

// Whoever reads our flexbuffers may check them with the FlexBuffers verifier and its default
// depth; everything the encoder makes up to its limit must pass, and decode again.
TEST(FlexBufferTest, WhatTheEncoderMakesPassesTheDefaultVerifier) {
  const int limit = kMaxVariantNestingDepth;
  struct Case {
    const char* name;
    Variant value;
  };
  // Each row uses up exactly 64 levels. An integer or floating value takes none, so 64 containers
  // fit; a string or an empty map takes one, which leaves 63 around it. The mixed row adds up as
  // 32 vectors, 30 maps, the inner vector and the string "a" in it: 32 + 30 + 1 + 1 = 64. The keys
  // of the maps add nothing, or the rows with 64 maps would fail.
  const Case cases[] = {
      {"vectors around an integer", NestedVectors(limit)},
      {"vectors around a string", NestedVectors(limit - 1, "s")},
      {"vectors around an empty map", NestedVectors(limit - 1, Variant::EmptyMap())},
      {"maps around an integer", NestedMaps(limit, 1)},
      {"maps around a string", NestedMaps(limit - 1, "some text")},
      {"maps around a floating value", NestedMaps(limit, 0.1)},
      {"mixed", NestedVectors(limit / 2, NestedMaps(limit / 2 - 2, Vector({"a", 1, true})))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> buffer = EncodeFlexBuffer(c.value);
    ASSERT_FALSE(buffer.empty());
    EXPECT_TRUE(flexbuffers::Verifier(buffer.data(), buffer.size()).VerifyBuffer());
    EXPECT_EQ(DecodeFlexBuffer(buffer.data(), buffer.size()), c.value);
  }
}

TEST(FlexBufferTest, FloatingValuesThatSurviveThirtyTwoBitsAreStoredNarrow) {
  // 0.5 is a power of two and survives the trip through 32 bits unchanged. 0.1 would come back as
  // about 0.100000001, so it has to stay at 64 bits, and its buffer is larger.
  std::vector<uint8_t> narrow = EncodeFlexBuffer(Vector({0.5}));
  std::vector<uint8_t> wide = EncodeFlexBuffer(Vector({0.1}));
  EXPECT_LT(narrow.size(), wide.size());
  // Exact comparison is meant here: the narrow form is allowed just because it loses nothing.
  EXPECT_EQ(flexbuffers::GetRoot(narrow).AsVector()[0].AsDouble(), 0.5);
  EXPECT_EQ(flexbuffers::GetRoot(wide).AsVector()[0].AsDouble(), 0.1);
}

TEST(FlexBufferTest, MapKeysBecomeTheirTexts) {
  // FlexBuffers keys are text, so the integer 2 and the boolean true cannot come back as what they
  // were. A map with such keys is therefore not equal to itself after a round trip.
  std::vector<uint8_t> buffer = EncodeFlexBuffer(Map({{2, "two"}, {true, "yes"}}));
  EXPECT_EQ(DecodeFlexBuffer(buffer.data(), buffer.size()), Map({{"2", "two"}, {"true", "yes"}}));
}

TEST(FlexBufferTest, EncodingFailuresGiveAnEmptyBufferAndAnErrorLine) {
  struct Case {
    const char* name;
    Variant value;
    const char* message;
  };
  // As in the JSON writer, one bad value anywhere empties the whole result and logs one line. Two
  // rules are particular to this format: the string one level too deep, and the zero byte in a
  // key, which JSON can write as an escape. The nested row makes sure that keys are checked below
  // the root as well.
  const Case cases[] = {
      {"blob", Vector({Variant::FromStaticBlob(kBytes, 3)}),
       "Variants containing blobs are not supported."},
      {"map key", Map({{Variant::EmptyMap(), 1}}),
       "Variants of non-fundamental types may not be used as map keys."},
      {"too deep", NestedVectors(kMaxVariantNestingDepth + 1),
       "Variants nested deeper than 64 levels are not supported."},
      // A string is a vector of bytes in a flexbuffer, one level deeper than where it stands.
      {"string at the deepest level", NestedVectors(kMaxVariantNestingDepth, "s"),
       "Variants nested deeper than 64 levels are not supported."},
      {"zero byte in a key", Map({{std::string("a\0b", 3), 1}}),
       "Map keys with a zero byte inside may not be used in flexbuffers."},
      {"zero byte in a nested key", Vector({Map({{"a", Map({{std::string("\0", 1), 1}})}})}),
       "Map keys with a zero byte inside may not be used in flexbuffers."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture capture;
    EXPECT_TRUE(EncodeFlexBuffer(c.value).empty());
    EXPECT_EQ(capture.Texts(kLogLevelError), std::vector<std::string>{c.message});
  }
}

TEST(FlexBufferTest, DecodesEveryScalarAndVectorType) {
  flexbuffers::Builder builder;
  // Values the encoder is not asked for elsewhere are built by hand here. Indirect values sit
  // behind an offset instead of in the vector's slot; a typed vector has one element type for the
  // whole; a fixed typed vector also has its length in the type, with none stored before the
  // elements.
  builder.Vector([&] {
    builder.UInt(7);
    builder.IndirectInt(-8);
    builder.IndirectUInt(9);
    builder.IndirectFloat(0.25f);
    builder.IndirectDouble(0.1);
    builder.Bool(true);
    builder.Null();
    int ints[] = {1, 2, 3};
    builder.Vector(ints, 3);  // A typed vector.
    builder.FixedTypedVector(ints, 3);
    bool bools[] = {true, false};
    builder.Vector(bools, 2);
    builder.TypedVector([&] {
      builder.Key("k1");
      builder.Key("k2");
    });
    builder.Map([&] { builder.String("key", "value"); });
  });
  builder.Finish();
  const std::vector<uint8_t>& buffer = builder.GetBuffer();
  // The storage form disappears in decoding: unsigned numbers become signed integers, typed and
  // fixed vectors become ordinary ones, and keys read as values become strings. 0.25 is exact in
  // 32 bits, so it can be compared directly.
  Variant expected =
      Vector({7, -8, 9, 0.25, 0.1, true, Variant(), Vector({1, 2, 3}), Vector({1, 2, 3}),
              Vector({true, false}), Vector({"k1", "k2"}), Map({{"key", "value"}})});
  LogCapture capture;
  EXPECT_EQ(DecodeFlexBuffer(buffer.data(), buffer.size()), expected);
  // No line of whatever level may be logged, since each of these types is supported.
  EXPECT_TRUE(capture.entries().empty());
}

TEST(FlexBufferTest, BlobsDecodeToNullWithAnErrorLine) {
  flexbuffers::Builder builder;
  builder.Vector([&] {
    builder.Int(1);
    builder.Blob(kBytes, 3);
  });
  builder.Finish();
  LogCapture capture;
  // Just the blob turns into null, and the 1 beside it is kept. This differs from encoding, where
  // a blob makes the whole result empty.
  EXPECT_EQ(DecodeFlexBuffer(builder.GetBuffer().data(), builder.GetBuffer().size()),
            Vector({1, Variant()}));
  EXPECT_EQ(capture.Texts(kLogLevelError),
            std::vector<std::string>{"Flexbuffers containing blobs are not supported."});
}

// A Variant's integer is signed 64-bit: an unsigned value beyond it is refused like any other
// value that a Variant cannot hold, rather than read as a negative number.
TEST(FlexBufferTest, UnsignedValuesBeyondSigned64BitsDecodeToNullWithAnErrorLine) {
  // Equals INT64_MAX, the last value that is kept; one more is the first to be refused. Read as
  // signed, the value with all bits set would be -1.
  constexpr uint64_t kLargestSigned = 0x7FFFFFFFFFFFFFFFull;
  flexbuffers::Builder builder;
  builder.Vector([&] {
    builder.UInt(kLargestSigned);
    builder.UInt(kLargestSigned + 1);
    builder.UInt(~uint64_t{0});
    builder.IndirectUInt(~uint64_t{0});
    // The 1 shows that elements are judged one by one: it survives while its neighbour in the same
    // typed vector becomes null.
    uint64_t typed[] = {1, ~uint64_t{0}};
    builder.Vector(typed, 2);
    builder.FixedTypedVector(typed, 2);
    builder.Map([&] { builder.UInt("big", ~uint64_t{0}); });
  });
  builder.Finish();
  LogCapture capture;
  EXPECT_EQ(DecodeFlexBuffer(builder.GetBuffer().data(), builder.GetBuffer().size()),
            Vector({static_cast<int64_t>(kLargestSigned), Variant(), Variant(), Variant(),
                    Vector({1, Variant()}), Vector({1, Variant()}), Map({{"big", Variant()}})}));
  // One line for each refused value: two plain, one indirect, one in the typed vector, one in the
  // fixed vector and one in the map make six.
  EXPECT_EQ(capture.Texts(kLogLevelError),
            std::vector<std::string>(6,
                                     "Flexbuffers containing unsigned integers above "
                                     "9223372036854775807 are not supported."));
}

TEST(FlexBufferTest, UnknownTypesDecodeToNullWithAnErrorLine) {
  // A root of type 40, beyond every FlexBuffers type, read through a trusted reference.
  const uint8_t buffer[] = {0, 40 << 2, 1};
  // The three bytes are the root value, its packed type and its width in bytes. The packed type
  // holds the type above two bits of width, so 40 << 2 = 160 means type 40 with one-byte width.
  // The reference overload is used so that the type reaches the decoder without verification
  // first.
  LogCapture capture;
  EXPECT_TRUE(DecodeFlexBuffer(flexbuffers::GetRoot(buffer, sizeof(buffer))).is_null());
  EXPECT_EQ(capture.Texts(kLogLevelError),
            std::vector<std::string>{"Unknown or unsupported flexbuffer type: 40"});
}

TEST(FlexBufferTest, DeeperThanTheLimitDecodesToNull) {
  // One and two levels past the limit catch a check that is off by one; 1000 is far past it.
  for (int depth : {kMaxVariantNestingDepth + 1, kMaxVariantNestingDepth + 2, 1000}) {
    SCOPED_TRACE(depth);
    flexbuffers::Builder builder;
    std::vector<size_t> starts;
    for (int i = 0; i < depth; ++i) starts.push_back(builder.StartVector());
    builder.Int(1);
    // Vectors must be closed from the innermost out, each with the start position that its own
    // StartVector returned.
    for (int i = depth - 1; i >= 0; --i) builder.EndVector(starts[i], false, false);
    builder.Finish();
    const std::vector<uint8_t>& buffer = builder.GetBuffer();
    LogCapture capture;
    EXPECT_TRUE(DecodeFlexBuffer(buffer.data(), buffer.size()).is_null());
    // Read before the second decode below, so that decode's line is not in the count.
    EXPECT_EQ(capture.Texts(kLogLevelError).size(), 1u);
    EXPECT_TRUE(DecodeFlexBuffer(flexbuffers::GetRoot(buffer)).is_null());
  }
  LogCapture capture;
  flexbuffers::Builder builder;
  std::vector<size_t> starts;
  // The condition is <=, so this opens 65 vectors, the innermost one empty. A container counts as
  // a level even with nothing in it.
  for (int i = 0; i <= kMaxVariantNestingDepth; ++i) starts.push_back(builder.StartVector());
  for (int i = kMaxVariantNestingDepth; i >= 0; --i) builder.EndVector(starts[i], false, false);
  builder.Finish();
  EXPECT_TRUE(DecodeFlexBuffer(builder.GetBuffer().data(), builder.GetBuffer().size()).is_null());
  // A string is one level deeper than where it stands, for the decoder as for the encoder.
  flexbuffers::Builder string_builder;
  starts.clear();
  // Here 64 vectors are opened, which would be fine around an integer; the string inside is level
  // 65.
  for (int i = 0; i < kMaxVariantNestingDepth; ++i) starts.push_back(string_builder.StartVector());
  string_builder.String("s");
  for (int i = kMaxVariantNestingDepth - 1; i >= 0; --i) {
    string_builder.EndVector(starts[i], false, false);
  }
  string_builder.Finish();
  EXPECT_TRUE(DecodeFlexBuffer(string_builder.GetBuffer().data(), string_builder.GetBuffer().size())
                  .is_null());
  // One line from each of the two decodes in this capture, the empty vector's and the string's.
  EXPECT_EQ(
      capture.Texts(kLogLevelError),
      std::vector<std::string>(2, "Flexbuffers nested deeper than 64 levels are not supported."));
}

// Whatever the decoder accepts, the encoder takes back: a key read as a value (alone, or as an
// element of a typed vector of keys) becomes a string, one level deeper than where it stands
// for both.
TEST(FlexBufferTest, KeyValuesCountALevelAsStringsDoSoWhatDecodesEncodesAgain) {
  struct Case {
    const char* name;
    std::function<void(flexbuffers::Builder*)> innermost;
    int levels;  // What the innermost value takes, itself included.
  };
  const Case cases[] = {
      {"string", [](flexbuffers::Builder* b) { b->String("s"); }, 1},
      {"key", [](flexbuffers::Builder* b) { b->Key("k"); }, 1},
      {"typed vector of keys",
       [](flexbuffers::Builder* b) {
         // Built by hand as a typed vector: both elements are keys, so the type is given once for
         // the vector. It takes two levels, itself and the keys that become strings.
         const size_t start = b->StartVector();
         b->Key("a");
         b->Key("b");
         b->EndVector(start, /*typed=*/true, /*fixed=*/false);
       },
       2},
  };
  for (const Case& c : cases) {
    // The first count just fits and the second is one too many. For the typed vector of keys that
    // is 62 vectors, 62 + 2 = 64, and 63 vectors, 63 + 2 = 65.
    for (const int vectors :
         {kMaxVariantNestingDepth - c.levels, kMaxVariantNestingDepth - c.levels + 1}) {
      SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(vectors) + " vectors");
      flexbuffers::Builder builder;
      std::vector<size_t> starts;
      for (int i = 0; i < vectors; ++i) starts.push_back(builder.StartVector());
      c.innermost(&builder);
      for (int i = vectors - 1; i >= 0; --i) builder.EndVector(starts[i], false, false);
      builder.Finish();
      LogCapture capture;
      const Variant decoded =
          DecodeFlexBuffer(builder.GetBuffer().data(), builder.GetBuffer().size());
      const bool within = vectors + c.levels <= kMaxVariantNestingDepth;
      EXPECT_EQ(decoded.is_null(), !within);
      if (!decoded.is_null()) {
        EXPECT_FALSE(EncodeFlexBuffer(decoded).empty()) << "decoded, then refused";
      }
      // Read after the encoder has run too, so zero lines means that neither direction complained.
      EXPECT_EQ(capture.Texts(kLogLevelError).size(), within ? 0u : 1u);
    }
  }
}

TEST(FlexBufferTest, MalformedBytesDecodeToNullWithAnErrorLine) {
  std::vector<uint8_t> valid = EncodeFlexBuffer(HeartbeatsLike());
  // An offset that points before the start of the buffer: the root is a map whose offset is
  // the byte before the packed type.
  std::vector<uint8_t> far_offset = valid;
  // The last byte is the root's width and the one before it the packed type, which puts the offset
  // third from the end. Offsets count backwards, so 0xFF asks for a place 255 bytes earlier.
  far_offset[far_offset.size() - 3] = 0xFF;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // In {0, 4, 3} the last byte gives a width of 3, but widths are 1, 2, 4 or 8. In the string row
  // the offset 3 leads from index 4 back to 'a' at index 1, and the byte before it claims 9
  // characters where 3 are stored. In the key row the offset 1 leads from index 1 to index 0, and
  // the bytes from there on are 1, 1, 16, 1, with no zero before the end.
  const Case cases[] = {
      {"empty", {}},
      {"two bytes", {0, 1}},
      {"bad width", {0, 4, 3}},
      {"offset out of range", far_offset},
      {"string longer than the buffer", {9, 'a', 'b', 'c', 3, 5 << 2, 1}},
      // A key whose terminating zero would lie beyond the end, which the FlexBuffers verifier
      // lets pass.
      {"key without its zero", {0x01, 0x01, 4 << 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture capture;
    EXPECT_TRUE(DecodeFlexBuffer(c.bytes.data(), c.bytes.size()).is_null());
    std::vector<std::string> errors = capture.Texts(kLogLevelError);
    // ASSERT and not EXPECT, because errors[0] is read next and must exist.
    ASSERT_EQ(errors.size(), 1u);
    // rfind with position 0 can match just at the start, so this is a test for a prefix; what
    // follows the prefix is left open.
    EXPECT_EQ(errors[0].rfind("Not a well-formed flexbuffer", 0), 0u) << errors[0];
  }
  LogCapture capture;
  EXPECT_TRUE(DecodeFlexBuffer(nullptr, 0).is_null());
}

// Every prefix and a seeded run of random damage: the decoder either refuses or decodes, and
// never reads outside the bytes (the sanitizer builds check that part).
TEST(FlexBufferTest, DamagedBuffersNeverReadOutOfBounds) {
  LogCapture capture;
  std::vector<uint8_t> valid = EncodeFlexBuffer(
      Vector({HeartbeatsLike(), Map({{"a", 1.5}, {"b", Vector({1, 2, 3})}}), "text", -7}));
  // Runs from the empty prefix up to and including the whole buffer.
  for (size_t size = 0; size <= valid.size(); ++size) {
    // Each prefix is copied to storage of its own. Inside `valid` the bytes past the prefix would
    // still be readable, and an overrun would go unnoticed.
    std::vector<uint8_t> prefix(valid.begin(), valid.begin() + size);
    (void)DecodeFlexBuffer(prefix.data(), prefix.size());
  }
  // The seed is fixed and mt19937 gives the same sequence everywhere, so a failing round can be
  // repeated.
  std::mt19937 random(20261215);
  for (int round = 0; round < 20000; ++round) {
    std::vector<uint8_t> damaged = valid;
    // One to four bytes are overwritten. Two changes may hit the same place or write the byte that
    // was there, so a round can leave the buffer intact; that is why no result is expected.
    int changes = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < changes; ++i) {
      damaged[random() % damaged.size()] = static_cast<uint8_t>(random());
    }
    (void)DecodeFlexBuffer(damaged.data(), damaged.size());
  }
}

TEST(ParseJsonTextTest, ParsesIntoVariants) {
  Variant parsed =
      ParseJsonText(R"({"heartbeats":[{"agent":"A","dates":["D1","D2"]}],"version":"2"})");
  EXPECT_EQ(parsed, HeartbeatsLike());
  EXPECT_EQ(ParseJsonText(R"([1, -2.5, true, false, null, "t\u00e9xt", {}, []])"),
            Vector({1, -2.5, true, false, Variant(), "t\xC3\xA9xt", Variant::EmptyMap(),
                    Variant::EmptyVector()}));
  // The root need not be a container.
  EXPECT_EQ(ParseJsonText("7"), Variant(7));
}

TEST(ParseJsonTextTest, WrittenTextParsesBackToTheValue) {
  // The values are chosen to survive the trip: a floating value such as 2.0 would be written as
  // "2" and come back as an integer, and keys that are not text would come back as text.
  Variant value = Map({{"list", Vector({1, 0.1, "a\"b\\c\n", false})},
                       {"nested", Map({{"x", Variant()}, {"y", "\xF0\x9F\x98\x80"}})}});
  EXPECT_EQ(ParseJsonText(WriteJsonText(value).c_str()), value);
  EXPECT_EQ(ParseJsonText(WriteJsonText(value, true, "  ").c_str()), value);
}

TEST(ParseJsonTextTest, NumbersKeepTheirValues) {
  struct Case {
    std::string text;
    Variant value;
  };
  // One past INT64_MAX, and one below INT64_MIN, switch from integer to floating. A number is
  // judged by its final value, not by its parts: 1 with 400 zeros is beyond a double, yet times
  // 1e-300 it is 1e100, and a zero with a huge exponent is still zero.
  const Case cases[] = {
      {"0", Variant(0)},
      {"-0", Variant(-0.0)},
      {"9223372036854775807", Variant(INT64_MAX)},
      {"-9223372036854775808", Variant(INT64_MIN)},
      // Integers beyond 64 bits keep their magnitude as floating values.
      {"9223372036854775808", Variant(9223372036854775808.0)},
      {"-9223372036854775809", Variant(-9223372036854775809.0)},
      {"123456789012345678901234567890", Variant(1.2345678901234568e29)},
      {"1.0", Variant(1.0)},
      {"-2.5", Variant(-2.5)},
      {"0.1", Variant(0.1)},
      {"1E2", Variant(100.0)},
      {"1e+2", Variant(100.0)},
      {"25e-1", Variant(2.5)},
      {"1.7976931348623157e308", Variant(std::numeric_limits<double>::max())},
      {"4.9e-324", Variant(std::numeric_limits<double>::denorm_min())},
      // Below the smallest floating value: zero, as every JSON reader that uses doubles reads it.
      {"1e-400", Variant(0.0)},
      {"0.00000000000000000000000000000000000000000000000000001e-300", Variant(0.0)},
      {"0e999999999999999999", Variant(0.0)},
      {"0.0e400", Variant(0.0)},
      // An integer part beyond the floating range, brought back by the exponent.
      {"1" + std::string(400, '0') + "e-300", Variant(1e100)},
      {"[0e400, 1]", Vector({0.0, 1})},
  };
  for (const Case& c : cases) {
    // Shortened because one of the texts has more than 400 characters.
    SCOPED_TRACE(c.text.substr(0, 40));
    LogCapture capture;
    Variant value = ParseJsonText(c.text.c_str());
    EXPECT_EQ(value, c.value);
    // The type is checked on its own so that "1.0" and "1E2" are known to stay floating although
    // their values are whole.
    EXPECT_EQ(value.type(), c.value.type());
    // Underflow to zero and the change from integer to floating are normal results and log
    // nothing.
    EXPECT_TRUE(capture.entries().empty());
  }
  // Negative zero keeps its sign, so that what the writer makes of it reads back the same.
  for (const char* text : {"-0", "-0.0", "-0e5", "-0e400"}) {
    SCOPED_TRACE(text);
    Variant zero = ParseJsonText(text);
    ASSERT_TRUE(zero.is_double());
    // -0.0 == 0.0 is true for doubles, so comparing values cannot show the sign; signbit can. An
    // integer has no negative zero, which is why "-0" must become floating.
    EXPECT_TRUE(std::signbit(zero.double_value()));
    EXPECT_EQ(WriteJsonText(zero), "-0");
  }
  // A negative number too small for a double keeps its sign when it becomes zero.
  EXPECT_TRUE(std::signbit(ParseJsonText("-1e-400").double_value()));
}

// Strings keep every character, a zero included, in values and in names alike; names that
// differ only after a zero stay apart.
TEST(ParseJsonTextTest, StringsAndNamesKeepEveryCharacter) {
  // The length 3 is needed, as the constructor without it would stop at the zero and give "a".
  const std::string zero_b("a\0b", 3);
  const std::string zero_c("a\0c", 3);
  Variant parsed = ParseJsonText(R"({"a\u0000b":1,"a\u0000c":"x\u0000y","a":3})");
  ASSERT_TRUE(parsed.is_map());
  EXPECT_EQ(parsed, Map({{zero_b, 1}, {zero_c, std::string("x\0y", 3)}, {"a", 3}}));
  // If names were cut at the zero, all three would be "a", and the text would be refused for a
  // duplicate name.
  EXPECT_EQ(parsed.map().size(), 3u);
  EXPECT_EQ(WriteJsonText(parsed), R"({"a":3,"a\u0000b":1,"a\u0000c":"x\u0000y"})");
  EXPECT_EQ(ParseJsonText(WriteJsonText(parsed).c_str()), parsed);

  struct Case {
    const char* text;
    std::string value;
  };
  const Case cases[] = {
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("\u00e9\u00E9")", "\xC3\xA9\xC3\xA9"},
      {R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},
      {R"("\uFFFF\u0800\u07FF")", "\xEF\xBF\xBF\xE0\xA0\x80\xDF\xBF"},
      {"\"\xF0\x9F\x98\x80 \xC3\xA9 \x7F\"", "\xF0\x9F\x98\x80 \xC3\xA9 \x7F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseJsonText(c.text), Variant(c.value));
  }
}

// Each text breaks one rule of the JSON grammar (RFC 8259) that a lenient reader lets pass, or
// holds a number that a double cannot hold, or a name twice.
TEST(ParseJsonTextTest, TextThatIsNotJsonIsRefused) {
  // Several rows are things that common library readers accept: strtod takes "inf", "nan", "0x10",
  // "+1" and ".5", and isspace takes the form feed and vertical tab, so neither can be relied on
  // alone. In the row with 0x7F and 0x01 the second byte is the fault. The byte-order mark is a
  // separate literal because \xBF1 would be read as one escape.
  const char* texts[] = {
      "8m",
      ".5",
      "{d:\"\"}",
      "[00]",
      "3.",
      "1e400",
      "-1e400",
      "1e",
      "1e+",
      "-",
      "+1",
      "01",
      "-01",
      "0x10",
      "1.e5",
      ".e5",
      "1..2",
      "1e5.5",
      "infinity",
      "inf",
      "-inf",
      "NaN",
      "nan",
      "[1,]",
      "[,1]",
      "{\"a\":1,}",
      "{,}",
      "{\"a\"}",
      "{\"a\":}",
      "{1:2}",
      "'a'",
      "{'a':1}",
      "[1;2]",
      "{\"a\"=1}",
      "\"\\x41\"",
      "\"\\u12\"",
      "\"\\u12G4\"",
      "\"\\a\"",
      "\"\\'\"",
      "\"a\tb\"",
      "\"a\nb\"",
      "\"\x7F\x01\"",
      "\"\\uD800\"",
      "\"\\uDC00\"",
      "\"\\uD800\\u0041\"",
      "\"\\uD800x\"",
      "\"\\uDC00\\uD800\"",
      "\"\xFF\"",
      "\"\xC0\xAF\"",
      "\"\xED\xA0\x80\"",
      "\"\xE2\x82\"",
      "\"abc",
      "\"\\",
      "// c\n1",
      "/* c */ 1",
      "# c\n1",
      "1 2",
      "[1] x",
      "[1]]",
      ("\xEF\xBB\xBF"  // A byte-order mark, then 1.
       "1"),
      "\f1",
      "\v1",
      "1\f",
      "tRue",
      "True",
      "nul",
      "truee",
      "null_",
      "[true false]",
      "{\"a\":1 \"b\":2}",
      "()",
      "=1",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    LogCapture capture;
    EXPECT_TRUE(ParseJsonText(text).is_null());
    std::vector<std::string> errors = capture.Texts(kLogLevelError);
    // One line for each refusal, however many rules the text breaks.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Failed to parse JSON text: ", 0), 0u) << errors[0];
  }
}

TEST(ParseJsonTextTest, ErrorsSayWhatAndWhere) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"[1, 2] x", "text after the value at byte 7"},
      {"[1, 1e400]", "number beyond the floating range at byte 4"},
      {R"({"a":1,"a":2})", "duplicate name at byte 7"},
      {R"(["\ud800"])", "unpaired surrogate at byte 2"},
      {"\"a\xFF\"", "not UTF-8 at byte 2"},
      // A misspelt word is wrong from its first letter.
      {"tru", "not a value at byte 0"},
      {"[1,nul]", "not a value at byte 3"},
      {"[1,-]", "not a value at byte 4"},
      {"[1,", "a value expected at byte 3"},
      // The digit at fault, in the second half of a pair too.
      {R"("\u12G4")", "four hexadecimal digits expected at byte 5"},
      {R"("\u12")", "four hexadecimal digits expected at byte 3"},
      {R"(["\uD800\u12G4"])", "four hexadecimal digits expected at byte 12"},
      // A low surrogate alone, before anything else wrong in its string.
      {R"("\uDC00")", "unpaired surrogate at byte 1"},
      {R"({"\uD83D\uDE00\uDC00":1})", "unpaired surrogate at byte 14"},
      {R"("ab\uDC00\x")", "unpaired surrogate at byte 3"},
      {"\"a\x01\"", "control character in string at byte 2"},
      {"\"\\", "unterminated string at byte 2"},
      // A name found twice is found once its value has been read.
      {R"({"a":1,"a":[1,)", "a value expected at byte 14"},
      {R"({"a":1,"b":2,"a":{}})", "duplicate name at byte 13"},
      // Numbers are judged one by one, those around one that a double holds too.
      {R"({"a":0e400,"b":1e400})", "number beyond the floating range at byte 15"},
      {"[0e400,0e3e-4]", "',' or ']' expected at byte 10"},
      {"[0e400,10e400]", "number beyond the floating range at byte 7"},
      {"[2e308]", "number beyond the floating range at byte 1"},
      {"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[",
       "nested too deep at byte 64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LogCapture capture;
    EXPECT_TRUE(ParseJsonText(c.text).is_null());
    EXPECT_EQ(capture.Texts(kLogLevelError),
              std::vector<std::string>{std::string("Failed to parse JSON text: ") + c.message});
  }
}

// A text that ends inside a character is read within its own bytes (and its terminating zero):
// each text sits in a buffer of exactly its size, where the address sanitizer sees any byte
// read beyond.
TEST(ParseJsonTextTest, TextThatEndsInsideACharacterIsReadWithinItsBytes) {
  // The lead bytes promise two to four bytes, and the text stops short of that. A reader that took
  // the promised length at once would step over the terminating zero.
  for (const char* text : {"\"\xEF", "{\"\xEF\xBB", "[\"a\xF0", "\"\xF0\x90", "\"\xF4\x8F\xBF",
                           "\"\xC3", "[1,\"\xE2\x82"}) {
    // PrintToString escapes the broken bytes, so the trace stays readable.
    SCOPED_TRACE(::testing::PrintToString(std::string(text)));
    // One more than strlen, for the terminating zero, which the parser does read.
    const size_t size = std::strlen(text) + 1;
    std::unique_ptr<char[]> exact(new char[size]);
    std::memcpy(exact.get(), text, size);
    LogCapture capture;
    EXPECT_TRUE(ParseJsonText(exact.get()).is_null());
    std::vector<std::string> errors = capture.Texts(kLogLevelError);
    ASSERT_EQ(errors.size(), 1u);
    // The broken character is reported rather than the missing closing quote, which shows that the
    // bytes are checked before the end of the string is.
    EXPECT_EQ(errors[0].rfind("Failed to parse JSON text: not UTF-8 at byte ", 0), 0u) << errors[0];
  }
}

TEST(ParseJsonTextTest, WhitespaceOfJsonIsAllowedAroundEveryToken) {
  // Space, tab, carriage return and line feed are placed before and after brackets, names, colons,
  // commas and values, and also around the root and inside an empty object.
  EXPECT_EQ(ParseJsonText(" \t\r\n{ \"a\" :\t[ 1 ,\n2 ] , \"b\"\r:{ } }\n "),
            Map({{"a", Vector({1, 2})}, {"b", Variant::EmptyMap()}}));
  EXPECT_EQ(ParseJsonText("[ ]"), Variant::EmptyVector());
  EXPECT_EQ(ParseJsonText(" \"\" "), Variant(""));
}

TEST(ParseJsonTextTest, MissingOrBadTextGivesNull) {
  {
    LogCapture capture;
    // A null pointer means no text and gives null quietly, while the empty text in the list below
    // is a parse error with a log line.
    EXPECT_TRUE(ParseJsonText(nullptr).is_null());
    EXPECT_TRUE(capture.entries().empty());
  }
  // 100000 levels, in arrays here and in objects below. Parsing has to stop at the depth limit, as
  // a recursive descent that followed them all could use up the stack.
  const std::string deep_array(100000, '[');
  std::string deep_object;
  for (int i = 0; i < 100000; ++i) deep_object += "{\"a\":";
  const char* texts[] = {"",
                         "{",
                         "[1,",
                         "{\"a\" 1}",
                         "{\"a\":1,\"a\":2}",
                         "tru",
                         deep_array.c_str(),
                         deep_object.c_str()};
  for (const char* text : texts) {
    // Cut to 20 characters so that a failure does not print the deep texts in full.
    SCOPED_TRACE(std::string(text).substr(0, 20));
    LogCapture capture;
    EXPECT_TRUE(ParseJsonText(text).is_null());
    std::vector<std::string> errors = capture.Texts(kLogLevelError);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Failed to parse JSON text: ", 0), 0u) << errors[0];
  }
}

}  // namespace
}  // namespace firebase

/*
 * Pins down how Variant, a value tagged with its kind, is built, copied, moved, converted,
 * compared and used as a map key. Table-driven tests walk rows of inputs and name the failing row
 * with SCOPED_TRACE. Text has three kinds and blobs two, which differ in storage yet compare by
 * contents, so the kind is checked through type() apart from equality. Integer, floating and
 * boolean values never compare equal to one another here, so one EXPECT_EQ between Variants covers
 * number and kind. Tests that provoke log lines create a LogCapture before the first bad access.
 * The tests share nothing but two constants and can run in any order.
 */
#include "firebase/encodings/variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "testing/log_capture.h"

namespace firebase {
namespace {

using testing_support::LogCapture;

// Unequal to itself under ==, so tests look for it with std::isnan or through ordering, not with
// EXPECT_EQ.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
// Has static storage because static blobs keep pointing at it; tests also compare against its
// address to tell a borrowed blob from an owned one.
const uint8_t kBytes[] = {1, 2, 3};

TEST(VariantTest, EachConstructorMakesItsKind) {
  struct Case {
    const char* name;
    Variant value;
    Variant::Type type;
  };
  // Each Variant is built in place in its row, which the "mutable text" row needs: a copy of that
  // value would turn into a small string. A null `const char*` counts as text, not as a null
  // value.
  const Case cases[] = {
      {"default", Variant(), Variant::kTypeNull},
      {"int", Variant(7), Variant::kTypeInt64},
      {"unsigned char", Variant(static_cast<unsigned char>(7)), Variant::kTypeInt64},
      {"int64", Variant(INT64_MIN), Variant::kTypeInt64},
      {"double", Variant(1.5), Variant::kTypeDouble},
      {"float", Variant(1.5f), Variant::kTypeDouble},
      {"bool", Variant(true), Variant::kTypeBool},
      {"short text", Variant("abc"), Variant::kTypeSmallString},
      {"long text", Variant("a text of more than fifteen bytes"), Variant::kTypeMutableString},
      {"std::string", Variant(std::string("abc")), Variant::kTypeSmallString},
      {"null text", Variant(static_cast<const char*>(nullptr)), Variant::kTypeSmallString},
      {"static text", Variant::FromStaticString("abc"), Variant::kTypeStaticString},
      {"mutable text", Variant::FromMutableString("abc"), Variant::kTypeMutableString},
      {"vector", Variant::EmptyVector(), Variant::kTypeVector},
      {"map", Variant::EmptyMap(), Variant::kTypeMap},
      {"static blob", Variant::FromStaticBlob(kBytes, 3), Variant::kTypeStaticBlob},
      {"mutable blob", Variant::FromMutableBlob(kBytes, 3), Variant::kTypeMutableBlob},
  };
  // Bound by reference for the same reason: copying a row would change the kind of the "mutable
  // text" value.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.value.type(), c.type);
  }
}

TEST(VariantTest, TypeNamesAreTheKindNamesAndEmptyBeyondThem) {
  // Indexed by the numeric value of the kind, 0 to 10. A new kind needs its name here at the
  // matching place, because the loop runs up to kMaxTypeValue.
  const char* names[] = {"Null",         "Int64",         "Double",     "Bool",
                         "StaticString", "MutableString", "Vector",     "Map",
                         "StaticBlob",   "MutableBlob",   "SmallString"};
  for (int i = 0; i <= Variant::kMaxTypeValue; ++i) {
    EXPECT_STREQ(Variant::TypeName(static_cast<Variant::Type>(i)), names[i]);
  }
  // 11 is the first value past the last name and -1 lies below the first; both must give empty
  // text rather than a null pointer. The 11 has to move up when a kind is added.
  EXPECT_STREQ(Variant::TypeName(static_cast<Variant::Type>(11)), "");
  EXPECT_STREQ(Variant::TypeName(static_cast<Variant::Type>(-1)), "");
}

TEST(VariantTest, FifteenBytesAreInlineSixteenAreOwnedAndBothEqualTheStaticText) {
  const char* fifteen = "123456789012345";
  const char* sixteen = "1234567890123456";
  // Braces are needed: with parentheses this line would declare a function taking a std::string
  // named `fifteen`.
  Variant small{std::string(fifteen)};
  Variant owned{std::string(sixteen)};
  EXPECT_EQ(small.type(), Variant::kTypeSmallString);
  EXPECT_EQ(owned.type(), Variant::kTypeMutableString);
  EXPECT_STREQ(small.string_value(), fifteen);
  EXPECT_STREQ(owned.string_value(), sixteen);
  // The operands are of different kinds, so this holds only because text is compared by contents.
  EXPECT_EQ(small, Variant::FromStaticString(fifteen));
  EXPECT_EQ(owned, Variant::FromStaticString(sixteen));
  EXPECT_EQ(small.string_size(), 15u);
  EXPECT_EQ(owned.string_size(), 16u);
}

TEST(VariantTest, ShortTextWithAZeroByteInsideIsOwnedWhole) {
  // The explicit length keeps all three bytes; without it the string would end at the zero byte
  // and hold just "a".
  std::string text("a\0b", 3);
  Variant value(text);
  // Three bytes are within the inline limit of fifteen, yet the zero byte inside forces the owned
  // kind.
  EXPECT_EQ(value.type(), Variant::kTypeMutableString);
  EXPECT_EQ(value.string_size(), 3u);
  // Rebuilt from pointer and size, since a C string comparison would stop after "a" and miss a
  // lost tail.
  EXPECT_EQ(std::string(value.string_value(), value.string_size()), text);
  EXPECT_NE(value, Variant("a"));
  // Copying normally shrinks short owned text to the small kind; here the copy must still keep all
  // three bytes.
  Variant copy(value);
  EXPECT_EQ(copy, value);
  EXPECT_EQ(copy.string_size(), 3u);
}

TEST(VariantTest, CopiesFollowTheKindRules) {
  // An owned text copies into the small form when it fits.
  Variant mutable_short = Variant::FromMutableString("abc");
  Variant copy = mutable_short;
  EXPECT_EQ(copy.type(), Variant::kTypeSmallString);
  EXPECT_EQ(copy, mutable_short);

  // Static kinds keep pointing at the caller's bytes; owned blobs are copied.
  Variant static_text = Variant::FromStaticString("static");
  // Compares addresses, not characters: both operands are `const char*`, so equal text at another
  // place would fail.
  EXPECT_EQ(Variant(static_text).string_value(), static_text.string_value());
  Variant static_blob = Variant::FromStaticBlob(kBytes, 3);
  EXPECT_EQ(Variant(static_blob).blob_data(), kBytes);
  Variant mutable_blob = Variant::FromMutableBlob(kBytes, 3);
  Variant blob_copy(mutable_blob);
  // An owned blob duplicates the bytes when it is created, and its copy on the next line
  // duplicates them again; equality still holds because it looks at contents.
  EXPECT_NE(mutable_blob.blob_data(), kBytes);
  EXPECT_NE(blob_copy.blob_data(), mutable_blob.blob_data());
  EXPECT_EQ(blob_copy, mutable_blob);

  // Containers are deep copies.
  Variant vector(std::vector<Variant>{1, "two", Variant::EmptyMap()});
  Variant vector_copy = vector;
  // Writes two levels down, so a copy that shared its inner containers would show the new key in
  // the original's map below.
  vector_copy.vector()[2].map()[Variant("k")] = 3;
  vector_copy.vector().push_back(4);
  EXPECT_EQ(vector.vector().size(), 3u);
  EXPECT_TRUE(vector.vector()[2].map().empty());
  EXPECT_NE(vector, vector_copy);
}

TEST(VariantTest, MoveLeavesTheSourceNull) {
  Variant source(std::vector<Variant>{1, 2});
  Variant target(std::move(source));
  EXPECT_TRUE(source.is_null());  // NOLINT(bugprone-use-after-move): the contract under test.
  EXPECT_EQ(target.vector().size(), 2u);
  // Starts as text so that the move assignment has to replace a value of another kind.
  Variant assigned("x");
  assigned = std::move(target);
  EXPECT_TRUE(target.is_null());  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(assigned.vector().size(), 2u);
}

TEST(VariantTest, AssigningAValueFromInsideItselfKeepsTheValue) {
  Variant value(std::vector<Variant>{Variant(std::vector<Variant>{"inner text of some length"})});
  // The source is an element of the vector being replaced. Destroying the old contents before
  // taking over the source would read freed memory.
  value = value.vector()[0];
  ASSERT_TRUE(value.is_vector());
  EXPECT_EQ(value.vector()[0], Variant("inner text of some length"));
  Variant moved(std::vector<Variant>{Variant("a text longer than sixteen bytes")});
  // The same hazard for a move: the element has to be taken out before the vector that holds it
  // goes away.
  moved = std::move(moved.vector()[0]);
  EXPECT_EQ(moved, Variant("a text longer than sixteen bytes"));
  Variant self("a text longer than sixteen bytes");
  // Makes source and target one object without writing `self = self`, which some compilers warn
  // about.
  Variant& alias = self;
  self = alias;
  EXPECT_EQ(self, Variant("a text longer than sixteen bytes"));
}

TEST(VariantTest, SetTypePutsTheEmptyValueOfTheKindInPlace) {
  struct Case {
    Variant::Type type;
    Variant empty;
  };
  // One empty text serves all three text kinds because equality ignores how text is stored; the
  // check of type() tells them apart.
  const Case cases[] = {
      {Variant::kTypeNull, Variant()},
      {Variant::kTypeInt64, Variant(0)},
      {Variant::kTypeDouble, Variant(0.0)},
      {Variant::kTypeBool, Variant(false)},
      {Variant::kTypeStaticString, Variant("")},
      {Variant::kTypeMutableString, Variant("")},
      {Variant::kTypeSmallString, Variant("")},
      {Variant::kTypeVector, Variant::EmptyVector()},
      {Variant::kTypeMap, Variant::EmptyMap()},
      {Variant::kTypeStaticBlob, Variant::FromStaticBlob(nullptr, 0)},
      {Variant::kTypeMutableBlob, Variant::FromMutableBlob(nullptr, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Variant::TypeName(c.type));
    // Starts with owned contents, a vector holding a long text, so that every row has something to
    // release.
    Variant value(std::vector<Variant>{"a text that is owned, not small", 2});
    value.SetType(c.type);
    EXPECT_EQ(value.type(), c.type);
    EXPECT_EQ(value, c.empty);
    // Setting the kind again only empties the value.
    Variant same = c.empty;
    same.SetType(c.type);
    EXPECT_EQ(same.type(), c.type);
  }
  // In the table the empty value for this kind is a small string. This case starts from a value
  // that is already mutable and has contents: its 7 bytes must go while the kind stays.
  Variant text = Variant::FromMutableString("content");
  text.SetType(Variant::kTypeMutableString);
  EXPECT_EQ(text.type(), Variant::kTypeMutableString);
  EXPECT_EQ(text.string_size(), 0u);
  Variant map(std::map<Variant, Variant>{{1, 2}});
  map.SetType(Variant::kTypeMap);
  EXPECT_TRUE(map.map().empty());
}

TEST(VariantTest, MismatchedAccessLogsTheCheckAndYieldsANeutralValue) {
  LogCapture capture;
  Variant text("text");
  Variant number(5);
  Variant map = Variant::EmptyMap();

  // Nine mismatched reads follow, and each logs one Error line with the failed check and one
  // Assert line with the message. Their order here is the order of the two expected lists.
  EXPECT_EQ(text.int64_value(), 0);
  EXPECT_EQ(text.double_value(), 0.0);
  EXPECT_FALSE(text.bool_value());
  EXPECT_STREQ(number.string_value(), "");
  EXPECT_EQ(number.string_size(), 0u);
  EXPECT_TRUE(text.vector().empty());
  EXPECT_TRUE(text.map().empty());
  EXPECT_EQ(map.blob_data(), nullptr);
  EXPECT_EQ(map.blob_size(), 0u);

  // Matched as literal text, so rewording the checked expression in Variant means changing it here
  // and in the ExpectNotType test.
  const char* kind_check = "this->type_ == static_cast<InternalType>(type)";
  std::vector<std::string> errors = capture.Texts(kLogLevelError);
  std::vector<std::string> asserts = capture.Texts(kLogLevelAssert);
  // Lists are compared whole, so an extra or missing line fails too. The parentheses around the
  // vector keep the macro from splitting its arguments at the commas in the braces.
  EXPECT_EQ(errors, (std::vector<std::string>{kind_check, kind_check, kind_check, "is_string()",
                                              "is_string()", kind_check, kind_check, "is_blob()",
                                              "is_blob()"}));
  EXPECT_EQ(asserts, (std::vector<std::string>{
                         "Expected Variant to be of type Int64, but it was of type SmallString.",
                         "Expected Variant to be of type Double, but it was of type SmallString.",
                         "Expected Variant to be of type Bool, but it was of type SmallString.",
                         "Expected Variant to be a String, but it was of type Int64.",
                         "Expected Variant to be a String, but it was of type Int64.",
                         "Expected Variant to be of type Vector, but it was of type SmallString.",
                         "Expected Variant to be of type Map, but it was of type SmallString.",
                         "Expected Variant to be a Blob, but it was of type Map.",
                         "Expected Variant to be a Blob, but it was of type Map."}));
}

TEST(VariantTest, WritingIntoTheNeutralContainerOfAMismatchChangesNothingShared) {
  LogCapture capture;
  Variant number(5);
  // The write lands in a stand-by container, not in `number`. The reads below must find it empty
  // again, or one wrong access would leak values into the next.
  number.vector().push_back(1);
  number.map()[Variant(1)] = 2;
  EXPECT_TRUE(number.vector().empty());
  EXPECT_TRUE(number.map().empty());
  // Selects the const overload of vector(), which must come back empty as well after the writes
  // above.
  const Variant& constant = number;
  EXPECT_TRUE(constant.vector().empty());
  EXPECT_EQ(number.type(), Variant::kTypeInt64);
  EXPECT_EQ(number.int64_value(), 5);
}

TEST(VariantTest, ExpectNotTypeReportsAValueOfThatKind) {
  LogCapture capture;
  EXPECT_TRUE(Variant(1).ExpectNotType(Variant::kTypeDouble));
  // Has to come before the failing call below, which adds the log lines.
  EXPECT_TRUE(capture.entries().empty());
  EXPECT_FALSE(Variant(1).ExpectNotType(Variant::kTypeInt64));
  EXPECT_TRUE(capture.Has(kLogLevelAssert, "Expected Variant to NOT be of type Int64, but it is."));
  EXPECT_TRUE(capture.Has(kLogLevelError, "this->type_ != static_cast<InternalType>(type)"));
}

TEST(VariantTest, ConversionToString) {
  struct Case {
    Variant value;
    const char* text;
  };
  // Floating values are written with 16 digits after the point and no exponent, even for 1e20.
  // Null, containers and blobs give empty text, not a failure.
  const Case cases[] = {
      {Variant(42), "42"},
      {Variant(INT64_MIN), "-9223372036854775808"},
      {Variant(0.1), "0.1000000000000000"},
      {Variant(-2.5), "-2.5000000000000000"},
      {Variant(1e20), "100000000000000000000.0000000000000000"},
      {Variant(true), "true"},
      {Variant(false), "false"},
      {Variant("as is"), "as is"},
      {Variant::FromStaticString("static"), "static"},
      {Variant(), ""},
      {Variant::EmptyVector(), ""},
      {Variant::FromStaticBlob(kBytes, 3), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Variant text = c.value.AsString();
    ASSERT_TRUE(text.is_string());
    EXPECT_STREQ(text.string_value(), c.text);
  }
  // Hundreds of digits, all kept.
  EXPECT_EQ(Variant(1e300).AsString().string_size(), 301u + 17u);
}

TEST(VariantTest, ConversionToInteger) {
  struct Case {
    const char* name;
    Variant value;
    int64_t number;
  };
  // Floating values drop their fraction and clamp to the 64-bit limits, with NaN giving 0. Text is
  // read up to the first character that does not fit and clamps to the 32-bit limits:
  // "99999999999" would fit in 64 bits but gives 2147483647.
  const Case cases[] = {
      {"truncated", Variant(3.9), 3},
      {"truncated toward zero", Variant(-3.9), -3},
      {"huge floating", Variant(1e300), INT64_MAX},
      {"huge negative floating", Variant(-1e300), INT64_MIN},
      {"NaN", Variant(kNaN), 0},
      {"true", Variant(true), 1},
      {"false", Variant(false), 0},
      {"leading digits", Variant("123abc"), 123},
      {"leading blanks and sign", Variant("  -7"), -7},
      {"no digits", Variant("abc"), 0},
      {"above 32 bits", Variant("99999999999"), INT32_MAX},
      {"below 32 bits", Variant("-99999999999"), INT32_MIN},
      {"integer", Variant(INT64_MAX), INT64_MAX},
      {"null", Variant(), 0},
      {"map", Variant::EmptyMap(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Variant number = c.value.AsInt64();
    // Stops the test on a wrong kind, since int64_value() would then yield 0 and the rows that
    // expect 0 would seem to pass.
    ASSERT_TRUE(number.is_int64());
    EXPECT_EQ(number.int64_value(), c.number);
  }
}

TEST(VariantTest, ConversionToFloating) {
  // Comparing with a floating Variant checks the kind too, because Variant(3) and Variant(3.0) are
  // unequal.
  EXPECT_EQ(Variant(3).AsDouble(), Variant(3.0));
  EXPECT_EQ(Variant(true).AsDouble(), Variant(1.0));
  EXPECT_EQ(Variant(false).AsDouble(), Variant(0.0));
  // The exponent is read and the trailing "x" ignored: 2.5 times 1000 is 2500.
  EXPECT_EQ(Variant("2.5e3x").AsDouble(), Variant(2500.0));
  EXPECT_EQ(Variant("x").AsDouble(), Variant(0.0));
  EXPECT_EQ(Variant().AsDouble(), Variant(0.0));
  EXPECT_EQ(Variant(0.25).AsDouble(), Variant(0.25));
}

TEST(VariantTest, ConversionToBoolean) {
  // Text is false when it is empty or exactly "false"; containers and blobs are false when empty,
  // and both zeros are false.
  const Variant falsy[] = {Variant(),
                           Variant(0),
                           Variant(0.0),
                           Variant(-0.0),
                           Variant(false),
                           Variant(""),
                           Variant::FromStaticString(""),
                           Variant::EmptyVector(),
                           Variant::EmptyMap(),
                           Variant("false"),
                           Variant::FromStaticBlob(nullptr, 0)};
  // "0" and "False" are true because the match is exact and case-sensitive, and a sixth zero byte
  // after "false" breaks it as well. A vector holding one null is true: its size counts, not its
  // elements.
  const Variant truthy[] = {Variant(2),
                            Variant(0.5),
                            Variant(kNaN),
                            Variant(true),
                            Variant("0"),
                            Variant("False"),
                            Variant(std::string("false\0", 6)),
                            Variant(std::vector<Variant>{Variant()}),
                            Variant(std::map<Variant, Variant>{{1, 1}}),
                            Variant::FromStaticBlob(kBytes, 1)};
  for (const Variant& value : falsy) {
    // The trace takes its own copy of the text, so the temporary from AsString() may end with this
    // statement.
    SCOPED_TRACE(value.AsString().string_value());
    EXPECT_EQ(value.AsBool(), Variant(false));
  }
  for (const Variant& value : truthy) {
    SCOPED_TRACE(value.AsString().string_value());
    EXPECT_EQ(value.AsBool(), Variant(true));
  }
}

TEST(VariantTest, EqualityComparesKindClassesThenContents) {
  // The contents of kBytes at another address, so equality with it can come only from comparing
  // bytes.
  const uint8_t same_bytes[] = {1, 2, 3};
  EXPECT_EQ(Variant(), Variant());
  EXPECT_NE(Variant(1), Variant(1.0));
  EXPECT_NE(Variant(1), Variant(true));
  EXPECT_NE(Variant(), Variant(0));
  EXPECT_EQ(Variant::FromStaticString("abc"), Variant("abc"));
  EXPECT_EQ(Variant::FromMutableString("abc"), Variant("abc"));
  EXPECT_NE(Variant("abc"), Variant("abd"));
  EXPECT_EQ(Variant::FromStaticBlob(kBytes, 3), Variant::FromMutableBlob(same_bytes, 3));
  EXPECT_NE(Variant::FromStaticBlob(kBytes, 3), Variant::FromStaticBlob(kBytes, 2));
  // Same bytes, but blob and text are different classes and never match.
  EXPECT_NE(Variant::FromStaticBlob("abc", 3), Variant("abc"));
  EXPECT_NE(Variant(kNaN), Variant(kNaN));
  EXPECT_EQ(Variant(0.0), Variant(-0.0));
  EXPECT_EQ(Variant(std::vector<Variant>{1, "a"}), Variant(std::vector<Variant>{1, "a"}));
  EXPECT_NE(Variant(std::vector<Variant>{1, "a"}), Variant(std::vector<Variant>{1}));
  // The keys are a small and a static string; they must match inside containers as they do alone.
  EXPECT_EQ(Variant(std::map<Variant, Variant>{{"k", 1}}),
            Variant(std::map<Variant, Variant>{{Variant::FromStaticString("k"), 1}}));
  EXPECT_NE(Variant(std::map<Variant, Variant>{{"k", 1}}),
            Variant(std::map<Variant, Variant>{{"k", 2}}));
}

// The class decides first: null, integer, floating, boolean, text, vector, map, blob. So 3 sorts
// below -1e300. NaN goes above the other floating values. Text, vectors and maps compare element
// by element, so {1, 2} is below {2}. Blobs compare by size first: "z" is below "aa", although as
// text it would be above.
TEST(VariantTest, OrderingIsTotalAcrossAndWithinKindClasses) {
  // Strictly ascending.
  const std::vector<Variant> ascending = {
      Variant(),
      Variant(INT64_MIN),
      Variant(-5),
      Variant(3),
      Variant(-1e300),
      Variant(2.5),
      Variant(kNaN),
      Variant(false),
      Variant(true),
      Variant(""),
      Variant("A"),
      Variant::FromStaticString("a"),
      Variant("ab"),
      Variant::FromMutableString("b"),
      Variant("\xC3\xA9"),  // Byte-wise: above every ASCII text.
      Variant::EmptyVector(),
      Variant(std::vector<Variant>{1}),
      Variant(std::vector<Variant>{1, 2}),
      Variant(std::vector<Variant>{2}),
      Variant::EmptyMap(),
      Variant(std::map<Variant, Variant>{{1, 1}}),
      Variant(std::map<Variant, Variant>{{1, 2}}),
      Variant(std::map<Variant, Variant>{{1, 2}, {2, 0}}),
      Variant(std::map<Variant, Variant>{{2, 0}}),
      Variant::FromStaticBlob("z", 1),
      Variant::FromMutableBlob("aa", 2),
      Variant::FromStaticBlob("ab", 2),
  };
  // Runs all 27 by 27 pairs, each value against itself included. There `<=` and `>=` must be true
  // even for NaN, although `==` is false for it.
  for (size_t i = 0; i < ascending.size(); ++i) {
    for (size_t j = 0; j < ascending.size(); ++j) {
      SCOPED_TRACE(testing::Message() << i << " against " << j);
      EXPECT_EQ(ascending[i] < ascending[j], i < j);
      EXPECT_EQ(ascending[i] > ascending[j], i > j);
      EXPECT_EQ(ascending[i] <= ascending[j], i <= j);
      EXPECT_EQ(ascending[i] >= ascending[j], i >= j);
    }
  }
}

TEST(VariantTest, IntegerKeyAndTextKeyOfTheSameDigitsAreBothKeptIntegerFirst) {
  Variant map = Variant::EmptyMap();
  // The text key goes in first, so finding the integer key at the front shows sorting by kind
  // rather than by insertion.
  map.map()[Variant("1")] = "text";
  map.map()[Variant(1)] = "integer";
  ASSERT_EQ(map.map().size(), 2u);
  EXPECT_EQ(map.map().begin()->first, Variant(1));
  EXPECT_EQ(map.map().rbegin()->first, Variant("1"));
}

TEST(VariantTest, NaNKeysKeepTheMapOrdered) {
  std::map<Variant, Variant> map;
  map[Variant(kNaN)] = 1;
  map[Variant(1.0)] = 2;
  // Neither NaN is less than the other, so the map treats them as one key: this overwrites 1 with
  // 3, and four writes leave three entries. Plain `<` on doubles would break the strict weak
  // ordering that std::map requires.
  map[Variant(kNaN)] = 3;
  map[Variant(-1.0)] = 4;
  ASSERT_EQ(map.size(), 3u);
  EXPECT_EQ(map.find(Variant(1.0))->second, Variant(2));
  EXPECT_EQ(map.find(Variant(-1.0))->second, Variant(4));
  // NaN sorts last among the floating keys. The test uses std::isnan because EXPECT_EQ against a
  // NaN Variant would fail even for the right key.
  EXPECT_TRUE(std::isnan(map.rbegin()->first.double_value()));
  EXPECT_EQ(map.rbegin()->second, Variant(3));
}

}  // namespace
}  // namespace firebase

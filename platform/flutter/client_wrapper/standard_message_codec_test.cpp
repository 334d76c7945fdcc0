/*
 * Pins the standard message codec from both sides: the exact bytes it writes, and what it makes of
 * bytes that are valid, cut short, oversized or random. Most tests build a value or a raw message
 * with the small byte helpers, pass it through the shared standard codec and compare the outcome.
 * Decoding has two results that must not be confused: a null pointer means the message was
 * rejected, while a pointer to a null value is a successful decode. Further tests bound the time
 * and memory that nested input may cost, and the last ones pass serializer subclasses to the codec
 * to check that their overrides are reached inside lists and maps. Serializers handed to
 * GetInstance are static because the codec made for them is kept, with its pointer, until the
 * process ends.
 */
#include "platform/flutter/client_wrapper/standard_message_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/allocation_count.h"

namespace flutter {
namespace {

using Bytes = std::vector<uint8_t>;

const StandardMessageCodec& Codec() { return StandardMessageCodec::GetInstance(); }

// Copies the bytes out, because the unique_ptr that owns them ends with this expression.
Bytes Encode(const EncodableValue& value) { return *Codec().EncodeMessage(value); }

// Bytes followed by `count` zero bytes.
Bytes Padded(Bytes bytes, size_t count) {
  bytes.insert(bytes.end(), count, 0);
  return bytes;
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// One value and the exact message it must become; `name` labels the row in failure output.
struct Golden {
  const char* name;
  EncodableValue value;
  Bytes bytes;
};

TEST(StandardMessageCodecTest, WritesTheWireFormat) {
  // Padding depends on the offset in the whole message. A lone double has its type byte at offset
  // 0, so seven zeros bring the number to offset 8. After a list header, a true and the double's
  // type byte, four bytes are used and four zeros follow. With an int32 in place of the true,
  // eight bytes are used and no padding is written.
  const Golden goldens[] = {
      {"null", EncodableValue(), {0x00}},
      {"true", EncodableValue(true), {0x01}},
      {"false", EncodableValue(false), {0x02}},
      {"int32", EncodableValue(int32_t{-2}), {0x03, 0xFE, 0xFF, 0xFF, 0xFF}},
      {"int64",
       EncodableValue(int64_t{0x0102030405060708}),
       {0x04, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
      {"double aligned to 8", EncodableValue(1.0),
       Concat(Padded({0x06}, 7), {0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
      {"string", EncodableValue("hi"), {0x07, 0x02, 'h', 'i'}},
      {"bytes", EncodableValue(Bytes{1, 2}), {0x08, 0x02, 0x01, 0x02}},
      {"int32 list aligned to 4",
       EncodableValue(std::vector<int32_t>{1}),
       {0x09, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}},
      {"int64 list aligned to 8", EncodableValue(std::vector<int64_t>{1}),
       Concat(Padded({0x0A, 0x01}, 6), {1, 0, 0, 0, 0, 0, 0, 0})},
      {"empty float64 list still aligned", EncodableValue(std::vector<double>{}),
       Padded({0x0B, 0x00}, 6)},
      {"float32 list",
       EncodableValue(std::vector<float>{1.0f}),
       {0x0E, 0x01, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F}},
      {"alignment counts from the message start",
       EncodableValue(EncodableList{EncodableValue(true), EncodableValue(1.0)}),
       Concat(Padded({0x0C, 0x02, 0x01, 0x06}, 4), {0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
      {"no padding when already aligned",
       EncodableValue(EncodableList{EncodableValue(int32_t{1}), EncodableValue(1.0)}),
       {0x0C, 0x02, 0x03, 0x01, 0x00, 0x00, 0x00, 0x06, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {"map",
       EncodableValue(EncodableMap{{EncodableValue("a"), EncodableValue()}}),
       {0x0D, 0x01, 0x07, 0x01, 'a', 0x00}},
  };
  for (const Golden& golden : goldens) {
    EXPECT_EQ(Encode(golden.value), golden.bytes) << golden.name;
    // Decodes the golden bytes and not the output of Encode, so a mistake shared by writer and
    // reader cannot cancel itself out.
    std::unique_ptr<EncodableValue> decoded = Codec().DecodeMessage(golden.bytes);
    ASSERT_TRUE(decoded) << golden.name;
    EXPECT_EQ(*decoded, golden.value) << golden.name;
  }
}

TEST(StandardMessageCodecTest, SizesTakeOneThreeOrFiveBytes) {
  // The edges of the three size forms. 253 is the largest size that fits one byte; 254 already
  // needs the marker 0xFE and two bytes, low byte first; 0x10000 no longer fits two bytes and
  // takes the marker 0xFF and four.
  const struct {
    size_t size;
    Bytes header;
  } cases[] = {
      {253, {0x07, 0xFD}},
      {254, {0x07, 0xFE, 0xFE, 0x00}},
      {0xFFFF, {0x07, 0xFE, 0xFF, 0xFF}},
      {0x10000, {0x07, 0xFF, 0x00, 0x00, 0x01, 0x00}},
  };
  for (const auto& c : cases) {
    EncodableValue text(std::string(c.size, 'x'));
    Bytes encoded = Encode(text);
    ASSERT_EQ(encoded.size(), c.header.size() + c.size);
    // Only the type byte and size are compared here; the text behind them is covered by the decode
    // below.
    EXPECT_EQ(Bytes(encoded.begin(), encoded.begin() + c.header.size()), c.header) << c.size;
    EXPECT_EQ(*Codec().DecodeMessage(encoded), text) << c.size;
  }
}

TEST(StandardMessageCodecTest, RoundTripsEveryKindExactly) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EncodableMap map{
      {EncodableValue("key"), EncodableValue(std::vector<int64_t>{-1, 0, INT64_MAX})},
      {EncodableValue(int32_t{7}), EncodableValue(EncodableList{})},
      {EncodableValue(), EncodableValue(false)},
  };
  // The string is given its length, 17, so that the part behind the embedded nul is kept. The
  // 70000 bytes exceed 0xFFFF and so travel with a five-byte size. The NaN rows pass only while
  // EncodableValue's equality treats two NaNs as equal.
  const EncodableValue values[] = {
      EncodableValue(std::numeric_limits<int32_t>::min()),
      EncodableValue(std::numeric_limits<int32_t>::max()),
      EncodableValue(std::numeric_limits<int64_t>::min()),
      EncodableValue(int64_t{5}),  // Small, but stays a 64-bit value.
      EncodableValue(std::numeric_limits<double>::denorm_min()),
      EncodableValue(-std::numeric_limits<double>::infinity()),
      EncodableValue(nan),
      EncodableValue(std::string("nul\0inside, \xC3\xA9t\xC3\xA9", 17)),
      EncodableValue(std::string()),
      EncodableValue(Bytes(70000, 0xAB)),
      EncodableValue(std::vector<int32_t>{INT32_MIN, 0, 3}),
      EncodableValue(std::vector<float>{1.5f, -0.0f, std::numeric_limits<float>::max()}),
      EncodableValue(std::vector<double>{nan, 1e300}),
      EncodableValue(map),
      EncodableValue(EncodableList{EncodableValue(map), EncodableValue(1.0), EncodableValue(true),
                                   EncodableValue(EncodableList{EncodableValue(2.5)})}),
  };
  for (const EncodableValue& value : values) {
    std::unique_ptr<EncodableValue> decoded = Codec().DecodeMessage(Encode(value));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, value);
    // The variant index pins the kind as well as the number: int64_t{5} must not come back as an
    // int32_t.
    EXPECT_EQ(decoded->index(), value.index());
  }
  // Equality does not see the sign of zero; the bytes must still carry it.
  std::unique_ptr<EncodableValue> zero = Codec().DecodeMessage(Encode(EncodableValue(-0.0)));
  EXPECT_TRUE(std::signbit(std::get<double>(*zero)));
}

TEST(StandardMessageCodecTest, EmptyMessageIsNull) {
  // No bytes at all is a valid message, so the result is a value that is null, not a null pointer.
  std::unique_ptr<EncodableValue> decoded = Codec().DecodeMessage(nullptr, 0);
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(decoded->IsNull());
}

// The rows reach different checks. The map claiming two entries has three bytes left, and 2 > 3 /
// 2 rejects it before an entry is read. The int64 list is padded to 16 bytes so that alignment
// succeeds and its size, 0x7FFFFFFF, is what fails against the single element that fits. {0x00,
// 0x00} reads a null without error and is refused only for the byte left over.
TEST(StandardMessageCodecTest, MalformedMessagesDecodeToNoValue) {
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"int32 cut short", {0x03, 0x01, 0x00}},
      {"double without its padding", {0x06, 0x00, 0x00}},
      {"string longer than the message", {0x07, 0x05, 'a'}},
      {"string of 4 GiB", {0x07, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}},
      {"two-byte size cut short", {0x07, 0xFE, 0x01}},
      {"list of 4 Gi elements", {0x0C, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}},
      {"list missing an element", {0x0C, 0x02, 0x00}},
      {"map with fewer bytes than entries need", {0x0D, 0x02, 0x00, 0x00, 0x00}},
      {"map missing a value", {0x0D, 0x01, 0x00}},
      {"int64 list of 2 Gi elements", Padded({0x0A, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, 10)},
      {"float32 list longer than the message", {0x0E, 0x02, 0x00, 0x00, 0, 0, 0x80, 0x3F}},
      {"unknown type 5", {0x05}},
      {"unknown type 15", {0x0F, 0x00}},
      {"custom type without a serializer", {0x80, 0x00}},
      {"unknown type 255", {0xFF}},
      {"bytes after the value", {0x00, 0x00}},
      {"unknown type inside a list", {0x0C, 0x01, 0x20}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Codec().DecodeMessage(c.bytes), nullptr) << c.name;
  }
}

TEST(StandardMessageCodecTest, EveryProperPrefixOfAMessageDecodesToNoValue) {
  // Mixes nested containers, aligned numbers and a 300-character string with a three-byte size, so
  // the cuts below also fall inside padding and size headers.
  Bytes message = Encode(EncodableValue(EncodableList{
      EncodableValue(EncodableMap{{EncodableValue("k"), EncodableValue(std::vector<double>{1.0})}}),
      EncodableValue(int64_t{9}), EncodableValue(std::string(300, 'y')),
      EncodableValue(std::vector<int32_t>{1, 2})}));
  // Starts at 1 because an empty prefix is a valid null message, and stops short of the full
  // length, which decodes.
  for (size_t length = 1; length < message.size(); ++length) {
    EXPECT_EQ(Codec().DecodeMessage(message.data(), length), nullptr) << length;
  }
}

// `depth` levels of one-element lists around a null: the null sits at depth + 1.
Bytes NestedLists(int depth) {
  // NestedLists(2), for example, gives 0C 01 0C 01 00.
  Bytes bytes;
  for (int i = 0; i < depth; ++i) {
    bytes.push_back(0x0C);
    bytes.push_back(0x01);
  }
  bytes.push_back(0x00);
  return bytes;
}

TEST(StandardMessageCodecTest, NestingIsLimited) {
  // With 63 lists the null sits at depth 64 and is still accepted; the 64th list would hold an
  // element at depth 65 and is refused. The 100000 case shows that recursion stops at the limit
  // instead of following the message down.
  const int limit = StandardCodecSerializer::kMaxNestingDepth;
  EXPECT_NE(Codec().DecodeMessage(NestedLists(limit - 1)), nullptr);
  EXPECT_EQ(Codec().DecodeMessage(NestedLists(limit)), nullptr);
  EXPECT_EQ(Codec().DecodeMessage(NestedLists(100000)), nullptr);

  // Through map values as well: `depth` maps, each with a null key and the next map as its
  // value, around a null.
  auto nested_maps = [](int depth) {
    // The null key is a sibling of the next map, so a level costs three bytes but adds only one to
    // the depth.
    Bytes maps;
    for (int i = 0; i < depth; ++i) maps.insert(maps.end(), {0x0D, 0x01, 0x00});
    maps.push_back(0x00);
    return maps;
  };
  EXPECT_NE(Codec().DecodeMessage(nested_maps(limit - 1)), nullptr);
  EXPECT_EQ(Codec().DecodeMessage(nested_maps(limit)), nullptr);
}

// Equal keys that nest deeply must not cost more than their size to compare: a map whose two
// keys are equal lists 60 deep once took 2^60 steps to decode.
TEST(StandardMessageCodecTest, EqualDeeplyNestedKeysDecodeQuickly) {
  // Deep enough to make doubling work per level hopeless, yet within the nesting limit: the map is
  // at depth 1, the lists at 2 to 61 and the null at 62.
  const int depth = 60;
  Bytes key;
  for (int i = 0; i < depth; ++i) key.insert(key.end(), {0x0C, 0x01});
  key.push_back(0x00);
  Bytes message = {0x0D, 0x02};
  // Two entries with identical keys of 121 bytes each and the int32 values 1 and 2, 254 bytes in
  // all.
  message = Concat(Concat(message, key), {0x03, 1, 0, 0, 0});
  message = Concat(Concat(message, key), {0x03, 2, 0, 0, 0});
  ASSERT_LT(message.size(), 260u);

  auto start = std::chrono::steady_clock::now();
  std::unique_ptr<EncodableValue> decoded = Codec().DecodeMessage(message);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A generous bound: it separates linear from exponential work and is not meant to measure speed.
  EXPECT_LT(seconds, 1.0);
  ASSERT_NE(decoded, nullptr);
  // The repeated key keeps the last value.
  const auto& map = std::get<EncodableMap>(*decoded);
  // The second key finds the entry of the first, whose value is then overwritten, so one entry
  // remains.
  ASSERT_EQ(map.size(), 1u);
  EXPECT_EQ(map.begin()->second, EncodableValue(int32_t{2}));
}

// Lists nested 63 deep, each claiming every byte left, in a 1 MiB message: what a decode
// reserves must stay in proportion to the message, not to the claims times the depth.
TEST(StandardMessageCodecTest, NestedSizeClaimsReserveLittle) {
  const size_t total = 1 << 20;
  Bytes message;
  for (int level = 0; level < 63; ++level) {
    // The 6 is this level's own header: type byte, 0xFF marker and four size bytes. The claim is
    // thus exactly the number of bytes behind the header, 1048570 at the first level, the largest
    // that one byte per element could justify.
    uint32_t claim = static_cast<uint32_t>(total - message.size() - 6);
    message.insert(message.end(), {0x0C, 0xFF});
    for (int shift = 0; shift < 32; shift += 8) message.push_back(uint8_t(claim >> shift));
  }
  message.resize(total, 0xFF);  // Unknown type bytes: the decode fails right there.

  std::unique_ptr<EncodableValue> decoded;
  const size_t bytes_requested =
      testing_support::BytesAllocatedBy([&] { decoded = Codec().DecodeMessage(message); });
  EXPECT_EQ(decoded, nullptr);
  // The allowance for reservations is half the message, 512 KiB here, which leaves the other half
  // of this bound for whatever else the decode allocates.
  EXPECT_LT(bytes_requested, total);
}

// Small messages may reserve a little room for their lists up front, but lists nested to the
// limit, each claiming every byte left, must still share that little.
TEST(StandardMessageCodecTest, NestedSizeClaimsInSmallMessagesReserveLittle) {
  // Half of each of these sizes is below 1024, so all three messages get the minimum allowance and
  // not one derived from their length.
  for (size_t total : {size_t{200}, size_t{300}, size_t{2000}}) {
    SCOPED_TRACE(total);
    Bytes message;
    for (int level = 0; level < 63; ++level) {
      // Subtracts the two header bytes and stops at 253, the largest size that still fits the
      // one-byte form used here.
      size_t claim = std::min<size_t>(total - message.size() - 2, 253);
      message.insert(message.end(), {0x0C, static_cast<uint8_t>(claim)});
    }
    message.resize(total, 0xFF);

    std::unique_ptr<EncodableValue> decoded;
    const size_t bytes_requested =
        testing_support::BytesAllocatedBy([&] { decoded = Codec().DecodeMessage(message); });
    EXPECT_EQ(decoded, nullptr);
    // One small allowance for the whole message, not one per level: room for all the claims
    // would take some 800 KiB.
    EXPECT_LT(bytes_requested, 8192u);
  }
}

// A list in a small message gets its room at once instead of growing into it.
TEST(StandardMessageCodecTest, ListsOfSmallMessagesAreBuiltInOneAllocation) {
  // The message is 12 bytes long. Half of that would reserve next to nothing, so the
  // one-allocation result rests on the minimum allowance.
  Bytes message = Encode(EncodableValue(EncodableList(10, EncodableValue(true))));
  std::unique_ptr<EncodableValue> decoded;
  const size_t bytes_requested =
      testing_support::BytesAllocatedBy([&] { decoded = Codec().DecodeMessage(message); });
  ASSERT_NE(decoded, nullptr);
  // The first term is the value the codec allocates to hand out, the second the list's storage.
  // The comparison is exact, so a growth step or a copy of the list on its way out would show.
  EXPECT_EQ(bytes_requested, sizeof(EncodableValue) + 10 * sizeof(EncodableValue));
}

// An extension that adds nothing: it reads every standard type through the virtual call, where
// the standard serializer itself reads texts and numbers in place.
class ExtensionOfNothing : public StandardCodecSerializer {};

TEST(StandardMessageCodecTest, RandomBytesNeverCrashAndWhatDecodesRoundTrips) {
  static const ExtensionOfNothing extension;
  const StandardMessageCodec& extended = StandardMessageCodec::GetInstance(&extension);
  // A fixed seed repeats the same rounds on each run, so a reported round number can be
  // reproduced.
  std::mt19937 random(20240611);
  Bytes seed = Encode(EncodableValue(
      EncodableList{EncodableValue(EncodableMap{{EncodableValue("a"), EncodableValue(1.0)}}),
                    EncodableValue(std::vector<int32_t>{1, 2, 3}), EncodableValue("text"),
                    EncodableValue(int64_t{-1})}));
  int decoded_count = 0;
  for (int round = 0; round < 3000; ++round) {
    Bytes bytes;
    // Even rounds draw bytes from 0 to 15, which are mostly known type bytes and small sizes, so
    // that some messages get past the first byte. Odd rounds overwrite one to three bytes of a
    // valid message to reach deeper states.
    if (round % 2 == 0) {
      bytes.resize(random() % 40);
      for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random() % 16);
    } else {
      bytes = seed;
      for (int flips = 1 + static_cast<int>(random() % 3); flips > 0; --flips) {
        bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
      }
    }
    std::unique_ptr<EncodableValue> decoded = Codec().DecodeMessage(bytes);
    std::unique_ptr<EncodableValue> decoded_by_extension = extended.DecodeMessage(bytes);
    // The standard serializer's shortcut for list and map elements repeats cases of the general
    // switch; both paths must accept and reject the same messages.
    ASSERT_EQ(decoded == nullptr, decoded_by_extension == nullptr) << round;
    if (!decoded) continue;
    EXPECT_EQ(*decoded_by_extension, *decoded) << round;
    ++decoded_count;
    // Compares values and not bytes, since the input need not be in the form the writer picks: a
    // size of 5 sent as FE 05 00 is written back as 05, and repeated keys collapse into one.
    std::unique_ptr<EncodableValue> again = Codec().DecodeMessage(Encode(*decoded));
    ASSERT_TRUE(again) << round;
    EXPECT_EQ(*again, *decoded) << round;
  }
  // Without this the test would also pass if each round were skipped as undecodable.
  EXPECT_GT(decoded_count, 0);
}

TEST(StandardMessageCodecTest, CustomValueWithoutSerializerIsNotWritten) {
  struct Unknown {};
  EXPECT_THROW(Encode(EncodableValue(CustomEncodableValue(Unknown{}))), std::invalid_argument);
}

// A codec extension: a point travels as type 128 and a list of its two coordinates.
struct Point {
  int32_t x;
  int32_t y;
  bool operator==(const Point& other) const { return x == other.x && y == other.y; }
};

class PointSerializer : public StandardCodecSerializer {
 public:
  void WriteValue(const EncodableValue& value, ByteStreamWriter* stream) const override {
    const auto* custom = std::get_if<CustomEncodableValue>(&value);
    // Custom values of other types fall through to the base class, which throws for them.
    if (custom != nullptr && custom->type() == typeid(Point)) {
      const Point& point = std::any_cast<const Point&>(*custom);
      stream->WriteByte(128);
      // The coordinates go out as an ordinary list value behind the 128. This is needed in one
      // direction only: the base class writes elements through the virtual WriteValue, so points
      // inside lists and maps arrive back here.
      WriteValue(EncodableValue(EncodableList{EncodableValue(point.x), EncodableValue(point.y)}),
                 stream);
      return;
    }
    StandardCodecSerializer::WriteValue(value, stream);
  }

 protected:
  EncodableValue ReadValueOfType(uint8_t type, ByteStreamReader* stream) const override {
    if (type != 128) return StandardCodecSerializer::ReadValueOfType(type, stream);
    // ReadValue, unlike ReadValueOfType, consumes the list's type byte and counts the nesting
    // level.
    EncodableValue fields = ReadValue(stream);
    // Must come before the std::get below: a failed read gives null, which would raise an
    // exception where a truncated message should merely decode to no value.
    if (stream->failed()) return EncodableValue();
    // A readable body of another kind, such as the empty string 07 00, makes std::get throw
    // std::bad_variant_access.
    const auto& list = std::get<EncodableList>(fields);
    return CustomEncodableValue(
        Point{std::get<int32_t>(list.at(0)), std::get<int32_t>(list.at(1))});
  }
};

TEST(StandardMessageCodecTest, ExtensionsHandleTheirTypesAtAnyDepth) {
  static const PointSerializer serializer;
  const StandardMessageCodec& codec = StandardMessageCodec::GetInstance(&serializer);
  // Points two containers deep, so reading and writing reach the overrides only through the base
  // class's handling of maps and lists.
  EncodableValue value(EncodableMap{
      {EncodableValue("points"),
       EncodableValue(EncodableList{EncodableValue(CustomEncodableValue(Point{1, 2})),
                                    EncodableValue(CustomEncodableValue(Point{-3, 4}))})}});
  Bytes encoded = *codec.EncodeMessage(value);
  std::unique_ptr<EncodableValue> decoded = codec.DecodeMessage(encoded);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, value);
  // The standard codec alone does not know type 128.
  EXPECT_EQ(Codec().DecodeMessage(encoded), nullptr);
  // What the extension raises while it reads is not swallowed by the codec.
  EXPECT_THROW(static_cast<void>(codec.DecodeMessage(Bytes{128, 0x07, 0x00})),
               std::bad_variant_access);
}

// An extension may read a standard type its own way, wherever the value stands: texts reversed,
// 32-bit numbers plus 1000.
class ReversingSerializer : public StandardCodecSerializer {
 protected:
  EncodableValue ReadValueOfType(uint8_t type, ByteStreamReader* stream) const override {
    // For a list or map this call reads the elements, which come back through this override one by
    // one; the container itself matches neither get_if and is returned unchanged.
    EncodableValue value = StandardCodecSerializer::ReadValueOfType(type, stream);
    if (auto* text = std::get_if<std::string>(&value)) std::reverse(text->begin(), text->end());
    if (auto* number = std::get_if<int32_t>(&value)) *number += 1000;
    return value;
  }
};

TEST(StandardMessageCodecTest, ExtensionsReadStandardTypesTheirWayAtAnyDepth) {
  static const ReversingSerializer serializer;
  const StandardMessageCodec& codec = StandardMessageCodec::GetInstance(&serializer);
  // Encoded with the standard codec, so any difference in the result comes from reading alone.
  Bytes encoded = Encode(EncodableValue(EncodableMap{
      {EncodableValue("ab"),
       EncodableValue(EncodableList{EncodableValue(int32_t{1}), EncodableValue("cd"),
                                    EncodableValue(int64_t{2}), EncodableValue(0.5)})}}));
  std::unique_ptr<EncodableValue> decoded = codec.DecodeMessage(encoded);
  ASSERT_TRUE(decoded);
  // Both the map key and the list elements are changed, while int64_t{2} stays as it is because
  // get_if matches only the exact int32_t alternative.
  EXPECT_EQ(*decoded,
            EncodableValue(EncodableMap{
                {EncodableValue("ba"),
                 EncodableValue(EncodableList{EncodableValue(int32_t{1001}), EncodableValue("dc"),
                                              EncodableValue(int64_t{2}), EncodableValue(0.5)})}}));
}

TEST(StandardMessageCodecTest, OneCodecPerSerializer) {
  static const PointSerializer serializer;
  // Compares addresses: a null pointer, no argument and the standard serializer passed explicitly
  // must all lead to the same codec object.
  EXPECT_EQ(&StandardMessageCodec::GetInstance(), &StandardMessageCodec::GetInstance(nullptr));
  EXPECT_EQ(&StandardMessageCodec::GetInstance(),
            &StandardMessageCodec::GetInstance(&StandardCodecSerializer::GetInstance()));
  // The second request must find the codec stored by the first instead of making another.
  EXPECT_EQ(&StandardMessageCodec::GetInstance(&serializer),
            &StandardMessageCodec::GetInstance(&serializer));
  EXPECT_NE(&StandardMessageCodec::GetInstance(&serializer), &StandardMessageCodec::GetInstance());
}

}  // namespace
}  // namespace flutter

/*
 * Checks how the options and response records travel over the plugin's message channels, as
 * literal bytes and as decoded values. The small helpers go through the real channel codec, and
 * the early tests use them to pin down the wire layout, the exact-class rule and what malformed or
 * cut-off input comes to. The later tests set up a second, simpler codec that moves each record as
 * one whole field list and serves as the yardstick. The same messages, first intact and then
 * randomly damaged, must give the same bytes, values and kinds of error from both.
 */
#include "plugins/firebase_core/pigeon_internal_codec_serializer.h"

#include <gtest/gtest.h>

#include <any>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <variant>
#include <vector>

#include "base/no_destructor.h"
#include "platform/flutter/client_wrapper/standard_message_codec.h"
#include "plugins/firebase_core/core_firebase_options.h"
#include "plugins/firebase_core/core_initialize_response.h"
#include "plugins/firebase_core/firebase_app_host_api.h"
#include "plugins/firebase_core/firebase_core_host_api.h"

namespace firebase_core_windows {
namespace {

using Bytes = std::vector<uint8_t>;
using flutter::CustomEncodableValue;
using flutter::EncodableList;
using flutter::EncodableMap;
using flutter::EncodableValue;

const flutter::StandardMessageCodec& Codec() { return FirebaseCoreHostApi::ChannelCodec(); }

Bytes Encode(const EncodableValue& value) { return *Codec().EncodeMessage(value); }

// A message without a value fails the test here, and a null value is returned in place of
// dereferencing the empty pointer.
EncodableValue Decode(const Bytes& bytes) {
  std::unique_ptr<EncodableValue> decoded = Codec().DecodeMessage(bytes);
  EXPECT_TRUE(decoded);
  return decoded ? *decoded : EncodableValue();
}

// Fills all fourteen fields, four through the constructor and ten through setters. Each text
// differs from the others, so two fields swapped on the way would make the records unequal.
CoreFirebaseOptions AllFields() {
  CoreFirebaseOptions options("key", "app", "sender", "project");
  options.set_extra_option_4("x4");
  options.set_database_url("https://db");
  options.set_storage_bucket("bucket");
  options.set_extra_option_7("x7");
  options.set_tracking_id("tracking");
  options.set_extra_option_9("x9");
  options.set_extra_option_10("x10");
  options.set_extra_option_11("x11");
  options.set_extra_option_12("x12");
  options.set_extra_option_13("x13");
  return options;
}

// Compares addresses, not contents: both host APIs must hand out the one codec that GetInstance
// keeps for this serializer, so a record is treated alike on either channel.
TEST(PigeonInternalCodecSerializerTest, ChannelsShareOneCodecOfTheSharedSerializer) {
  const auto& serializer = PigeonInternalCodecSerializer::SharedInstance();
  EXPECT_EQ(&PigeonInternalCodecSerializer::SharedInstance(), &serializer);
  EXPECT_EQ(&FirebaseCoreHostApi::ChannelCodec(),
            &flutter::StandardMessageCodec::GetInstance(&serializer));
  EXPECT_EQ(&FirebaseAppHostApi::ChannelCodec(), &FirebaseCoreHostApi::ChannelCodec());
}

TEST(PigeonInternalCodecSerializerTest, OptionsWithRequiredFieldsOnlyOnTheWire) {
  CoreFirebaseOptions options("k", "", "s", "p");
  // 129, the list tag and the count 14, then four texts, each a string tag, a length and its
  // characters. The empty second text still takes two bytes, because it is present and merely
  // empty.
  Bytes expected{0x81, 0x0C, 14, 0x07, 1, 'k', 0x07, 0, 0x07, 1, 's', 0x07, 1, 'p'};
  // Each of the ten unset optional fields keeps its place as one null byte: 3 header bytes, 11 for
  // the texts and 10 nulls make 24.
  expected.insert(expected.end(), 10, 0x00);
  EXPECT_EQ(Encode(CustomEncodableValue(options)), expected);
  EXPECT_EQ(Decode(expected), EncodableValue(CustomEncodableValue(options)));
}

TEST(PigeonInternalCodecSerializerTest, EmptyOptionalTextStaysPresent) {
  CoreFirebaseOptions options("k", "a", "s", "p");
  options.set_storage_bucket("");
  Bytes encoded = Encode(CustomEncodableValue(options));
  // Positions 4 to 7 after the header and four one-letter strings: position 6 is an empty
  // string value, not null.
  const size_t start = 3 + 4 * 3;
  EXPECT_EQ(Bytes(encoded.begin() + start, encoded.begin() + start + 5),
            (Bytes{0x00, 0x00, 0x07, 0x00, 0x00}));
  EncodableValue decoded = Decode(encoded);
  const auto& back =
      std::any_cast<const CoreFirebaseOptions&>(std::get<CustomEncodableValue>(decoded));
  // Fatal, because the next line dereferences the pointer; null would mean that the empty text had
  // come back as an absent one.
  ASSERT_NE(back.storage_bucket(), nullptr);
  EXPECT_EQ(*back.storage_bucket(), "");
}

// Puts options inside a map inside a response's constants, next to doubles. The standard codec
// pads doubles to a multiple of eight counted from the start of the message, so a record that
// misplaced a byte would spoil what follows it.
TEST(PigeonInternalCodecSerializerTest, RecordsRoundTripWithCustomValuesNestedAnywhere) {
  CoreInitializeResponse response(
      "app", AllFields(),
      EncodableMap{{EncodableValue("plugin"),
                    EncodableValue(EncodableMap{
                        {EncodableValue("options"),
                         EncodableValue(CustomEncodableValue(CoreFirebaseOptions("", "", "", "")))},
                        {EncodableValue(2.5), EncodableValue(EncodableList{
                                                  EncodableValue(std::vector<double>{1.0})})}})}});
  response.set_reserved_flag(false);
  const EncodableValue values[] = {
      EncodableValue(CustomEncodableValue(AllFields())),
      EncodableValue(CustomEncodableValue(response)),
      EncodableValue(
          EncodableList{EncodableValue(true), EncodableValue(CustomEncodableValue(response))}),
  };
  for (const EncodableValue& value : values) EXPECT_EQ(Decode(Encode(value)), value);
}

TEST(PigeonInternalCodecSerializerTest, EachResponseInAListCarriesItsOwnOptions) {
  CoreInitializeResponse first("a", CoreFirebaseOptions("1", "1", "1", "1"), EncodableMap{});
  CoreInitializeResponse second("b", CoreFirebaseOptions("2", "2", "2", "2"), EncodableMap{});
  Bytes first_bytes = Encode(CustomEncodableValue(first));
  Bytes second_bytes = Encode(CustomEncodableValue(second));
  // A response: 130, its four-element list, the name, then 129 and the options' list.
  EXPECT_EQ(Bytes(first_bytes.begin(), first_bytes.begin() + 8),
            (Bytes{0x82, 0x0C, 4, 0x07, 1, 'a', 0x81, 0x0C}));
  Bytes expected{0x0C, 2};
  // Separately encoded records can be joined like this because these hold nothing that is padded:
  // texts, nulls and empty maps look the same at any offset.
  expected.insert(expected.end(), first_bytes.begin(), first_bytes.end());
  expected.insert(expected.end(), second_bytes.begin(), second_bytes.end());
  EXPECT_EQ(Encode(EncodableList{EncodableValue(CustomEncodableValue(first)),
                                 EncodableValue(CustomEncodableValue(second))}),
            expected);
}

// std::any remembers the exact class stored in it, so DerivedOptions counts as a different type
// from its base. Both values therefore fall through to the standard serializer, which raises.
TEST(PigeonInternalCodecSerializerTest, OnlyTheExactRecordClassesAreWritten) {
  struct DerivedOptions : CoreFirebaseOptions {
    DerivedOptions() : CoreFirebaseOptions("k", "a", "s", "p") {}
  };
  struct Other {};
  EXPECT_THROW(Encode(CustomEncodableValue(DerivedOptions())), std::invalid_argument);
  EXPECT_THROW(Encode(CustomEncodableValue(Other())), std::invalid_argument);
}

TEST(PigeonInternalCodecSerializerTest, MalformedRecordBodiesRaise) {
  // 129 followed by a string: not a list.
  EXPECT_THROW(static_cast<void>(Codec().DecodeMessage(Bytes{0x81, 0x07, 0x00})),
               std::bad_variant_access);
  // 129 followed by a list of 13 nulls.
  Bytes short_list{0x81, 0x0C, 13};
  short_list.insert(short_list.end(), 13, 0x00);
  EXPECT_THROW(static_cast<void>(Codec().DecodeMessage(short_list)), std::bad_variant_access);
  // 130 whose options position holds a response instead of options.
  CoreInitializeResponse response("a", CoreFirebaseOptions("", "", "", ""), EncodableMap{});
  EncodableList fields = response.ToFieldList();
  // The element is still a custom value and fails only when cast to the options class, hence
  // bad_any_cast here and bad_variant_access in the two cases above.
  fields[1] = CustomEncodableValue(response);
  Bytes wrong_class{0x82};
  Bytes list = Encode(fields);
  wrong_class.insert(wrong_class.end(), list.begin(), list.end());
  EXPECT_THROW(static_cast<void>(Codec().DecodeMessage(wrong_class)), std::bad_any_cast);
}

TEST(PigeonInternalCodecSerializerTest, TruncatedRecordsDecodeToNoValue) {
  Bytes encoded = Encode(CustomEncodableValue(AllFields()));
  // Tries every shorter length, from the lone type byte up to one byte short. Running out of input
  // has to give a null result, not an exception, although the partly read body is no valid field
  // list either.
  for (size_t length = 1; length < encoded.size(); ++length) {
    EXPECT_EQ(Codec().DecodeMessage(encoded.data(), length), nullptr) << length;
  }
}

// The records' wire form taken literally: a record is written as its field list, a list value
// built by ToFieldList; a body is read as one whole list value and handed to FromFieldList.
// The serializer writes and reads records field by field instead, and must not differ from
// this in any byte, value or error.
class FieldListSerializer : public flutter::StandardCodecSerializer {
 public:
  void WriteValue(const EncodableValue& value, flutter::ByteStreamWriter* stream) const override {
    if (const auto* custom = std::get_if<CustomEncodableValue>(&value)) {
      if (custom->type() == typeid(CoreFirebaseOptions)) {
        stream->WriteByte(129);
        WriteValue(std::any_cast<const CoreFirebaseOptions&>(*custom).ToFieldList(), stream);
        return;
      }
      if (custom->type() == typeid(CoreInitializeResponse)) {
        stream->WriteByte(130);
        // The response's list holds its options as a custom value, so writing the list has to come
        // back to this override to give them their own 129.
        WriteValue(std::any_cast<const CoreInitializeResponse&>(*custom).ToFieldList(), stream);
        return;
      }
    }
    StandardCodecSerializer::WriteValue(value, stream);
  }

 protected:
  EncodableValue ReadValueOfType(uint8_t type, flutter::ByteStreamReader* stream) const override {
    if (type != 129 && type != 130) return StandardCodecSerializer::ReadValueOfType(type, stream);
    EncodableValue fields = ReadValue(stream);
    // Has to come before std::get: a body that ran out need not hold a list, and would raise where
    // no value is expected.
    if (stream->failed()) return EncodableValue();
    const auto& list = std::get<EncodableList>(fields);
    if (type == 129) return CustomEncodableValue(CoreFirebaseOptions::FromFieldList(list));
    return CustomEncodableValue(CoreInitializeResponse::FromFieldList(list));
  }
};

const flutter::StandardMessageCodec& FieldListCodec() {
  static const base::NoDestructor<FieldListSerializer> serializer;
  return flutter::StandardMessageCodec::GetInstance(serializer.get());
}

// What decoding some bytes came to: a value, no value, or an error of a kind.
struct Outcome {
  std::string kind;  // "value", "none", or the exception's type
  EncodableValue value;
};

// Turns the ways a decode can end into something comparable. std::exception is a base of the two
// named errors, so it has to be caught last. Its dynamic type name depends on the compiler, but it
// is only compared with a name from the same build.
Outcome DecodeOutcome(const flutter::StandardMessageCodec& codec, const Bytes& bytes) {
  try {
    std::unique_ptr<EncodableValue> decoded = codec.DecodeMessage(bytes);
    if (!decoded) return {"none", EncodableValue()};
    return {"value", *decoded};
  } catch (const std::bad_variant_access&) {
    return {"bad_variant_access", EncodableValue()};
  } catch (const std::bad_any_cast&) {
    return {"bad_any_cast", EncodableValue()};
  } catch (const std::exception& exception) {
    return {typeid(exception).name(), EncodableValue()};
  }
}

// Messages whose records have every shape the wire allows: fields present and absent, empty
// and long texts (past every inline-string size, and past the one-byte size form), flags, and
// records nested in the constants of other records.
std::vector<EncodableValue> RecordMessages() {
  // In the standard codec, sizes below 254 take one byte, larger ones a marker and two or four
  // bytes. So 300 needs the two-byte form, 70000 (above 65535) the four-byte form, 200 fits in one
  // byte and 255 is just past that limit.
  CoreFirebaseOptions sparse("", "a", std::string(300, 'k'), "p");
  sparse.set_tracking_id("");
  sparse.set_extra_option_13("last");
  CoreFirebaseOptions huge(std::string(70000, 'h'), "", "", "");
  huge.set_extra_option_9(std::string(200, '9'));
  huge.set_extra_option_10(std::string(255, 'x'));
  CoreInitializeResponse plain("app", sparse, EncodableMap{});
  // Takes copies of sparse and plain as they are now. The flag set on plain further down doesn't
  // reach the copy in here, so the messages hold responses with the flag unset, true and false.
  CoreInitializeResponse nested(
      "", AllFields(),
      EncodableMap{{EncodableValue("plugin"),
                    EncodableValue(EncodableMap{
                        {EncodableValue(CustomEncodableValue(sparse)),
                         EncodableValue(CustomEncodableValue(plain))},
                        {EncodableValue(int64_t{1} << 40),
                         EncodableValue(EncodableList{EncodableValue(std::vector<double>{1.5}),
                                                      EncodableValue()})}})}});
  nested.set_reserved_flag(true);
  plain.set_reserved_flag(false);
  return {
      EncodableValue(CustomEncodableValue(AllFields())),
      EncodableValue(CustomEncodableValue(sparse)),
      EncodableValue(CustomEncodableValue(huge)),
      EncodableValue(CustomEncodableValue(plain)),
      EncodableValue(CustomEncodableValue(nested)),
      EncodableValue(EncodableList{
          EncodableValue("demo"),
          EncodableValue(CustomEncodableValue(CoreFirebaseOptions("k", "a", "s", "p")))}),
      EncodableValue(EncodableList{EncodableValue(CustomEncodableValue(nested)),
                                   EncodableValue(CustomEncodableValue(plain))}),
  };
}

TEST(PigeonInternalCodecSerializerTest, RecordsGoOutAsTheirFieldLists) {
  for (const EncodableValue& message : RecordMessages()) {
    Bytes expected = *FieldListCodec().EncodeMessage(message);
    EXPECT_EQ(Encode(message), expected);
    EXPECT_EQ(Decode(expected), message);
  }
}

// Damages valid and deliberately broken messages for 4000 rounds and decodes each result with both
// codecs. Reading field by field can meet an error earlier than reading the whole list first, so
// the kind of outcome is compared as well as the value.
TEST(PigeonInternalCodecSerializerTest, DamagedRecordsDecodeAsTheirFieldListsWould) {
  // Seeded, so that every run and every platform sees the same inputs.
  std::mt19937 random(20240611);
  std::vector<Bytes> messages;
  for (const EncodableValue& message : RecordMessages()) {
    messages.push_back(Encode(message));
  }
  // Responses whose fields are wrong in one or two places at once, so that the order in which
  // the fields are checked shows in which error comes out.
  CoreInitializeResponse response("a", CoreFirebaseOptions("", "", "", ""), EncodableMap{});
  const EncodableValue kWrongFields[][2] = {
      {EncodableValue(CustomEncodableValue(response)), EncodableValue()},
      {EncodableValue(CustomEncodableValue(response)), EncodableValue(7)},
      {EncodableValue(CustomEncodableValue(AllFields())), EncodableValue(7)},
      {EncodableValue("not options"), EncodableValue(7)},
  };
  for (const auto& wrong : kWrongFields) {
    EncodableList fields = response.ToFieldList();
    fields[1] = wrong[0];
    // A null second entry means that the name stays "a"; the other rows replace it with the number
    // 7.
    if (!wrong[1].IsNull()) fields[0] = wrong[1];
    fields[2] = EncodableValue(EncodableMap{});
    Bytes body = Encode(fields);
    messages.push_back(Bytes{0x82});
    messages.back().insert(messages.back().end(), body.begin(), body.end());
  }
  // Responses nested in each other's constants around the nesting limit: each level takes
  // three (the custom value, its list, the constants map), the options inside one more.
  CoreInitializeResponse deepest("deep", CoreFirebaseOptions("", "", "", ""), EncodableMap{});
  // Level n holds n + 1 responses. Level 19 thus takes 20 * 3 = 60 levels of nesting, 61 with the
  // innermost options, and level 22 takes 69 and 70.
  for (int level = 1; level <= 22; ++level) {
    deepest = CoreInitializeResponse(
        "deep", CoreFirebaseOptions("", "", "", ""),
        EncodableMap{{EncodableValue(level), EncodableValue(CustomEncodableValue(deepest))}});
    if (level >= 19) messages.push_back(Encode(CustomEncodableValue(deepest)));
  }
  // Bodies that are not lists, lists of the wrong length, elements of the wrong kind.
  messages.push_back(Bytes{0x81, 0x07, 0x00});
  messages.push_back(Bytes{0x82, 0x81, 0x0C, 0x00});
  messages.push_back(Bytes{0x82, 0x0C, 0x04, 0x07, 0x00, 0x81, 0x0C, 0x00, 0x00, 0x0D, 0x00});
  // Bytes likely to change the structure and not just a character: value tags, 129 and 130 with
  // 131 just past them, and counts at or beside the records' 14 and 4 fields. 13 and 14 repeat
  // 0x0D and 0x0E, so they are drawn twice as often.
  const uint8_t kInteresting[] = {0x00, 0x01, 0x03, 0x07, 0x0C, 0x0D, 0x0E, 0x81,
                                  0x82, 0x83, 0xFE, 0xFF, 13,   14,   15,   4};
  const size_t seeds = messages.size();
  int values = 0;
  int errors = 0;
  for (int round = 0; round < 4000; ++round) {
    // Uses the generator's raw output modulo a size, not a standard distribution: the C++ standard
    // fixes the sequence of mt19937, but distributions differ between libraries. There are 7 + 4 +
    // 4 + 3 = 18 seeds.
    Bytes bytes = messages[random() % seeds];
    int edits = 1 + static_cast<int>(random() % 4);
    // Erasing can use up a short message: three erasures empty 0x81 0x07 0x00, and a fourth edit
    // would then take a remainder by zero.
    for (int edit = 0; edit < edits && !bytes.empty(); ++edit) {
      size_t at = random() % bytes.size();
      switch (random() % 4) {
        case 0:
          bytes[at] = kInteresting[random() % std::size(kInteresting)];
          break;
        case 1:
          bytes[at] = static_cast<uint8_t>(random());
          break;
        case 2:
          bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at));
          break;
        default:
          bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       kInteresting[random() % std::size(kInteresting)]);
          break;
      }
    }
    SCOPED_TRACE(testing::PrintToString(bytes));
    Outcome expected = DecodeOutcome(FieldListCodec(), bytes);
    Outcome actual = DecodeOutcome(Codec(), bytes);
    ASSERT_EQ(actual.kind, expected.kind);
    ASSERT_EQ(actual.value, expected.value);
    if (actual.kind == "value") {
      ++values;
      // Compared with the yardstick's encoding, not with the damaged bytes, because those may
      // spell the same value differently, such as a size of 4 in the two-byte form.
      ASSERT_EQ(Encode(actual.value), *FieldListCodec().EncodeMessage(actual.value));
    } else if (actual.kind != "none") {
      ++errors;
    }
  }
  // The inputs reach every outcome, or the comparison above proves little.
  EXPECT_GT(values, 100);
  EXPECT_GT(errors, 100);
}

}  // namespace
}  // namespace firebase_core_windows

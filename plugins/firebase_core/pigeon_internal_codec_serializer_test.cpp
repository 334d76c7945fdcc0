#include "plugins/firebase_core/pigeon_internal_codec_serializer.h"

#include <gtest/gtest.h>

#include <any>
#include <stdexcept>
#include <variant>
#include <vector>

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

EncodableValue Decode(const Bytes& bytes) {
  std::unique_ptr<EncodableValue> decoded = Codec().DecodeMessage(bytes);
  EXPECT_TRUE(decoded);
  return decoded ? *decoded : EncodableValue();
}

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

TEST(PigeonInternalCodecSerializerTest, ChannelsShareOneCodecOfTheSharedSerializer) {
  const auto& serializer = PigeonInternalCodecSerializer::SharedInstance();
  EXPECT_EQ(&PigeonInternalCodecSerializer::SharedInstance(), &serializer);
  EXPECT_EQ(&FirebaseCoreHostApi::ChannelCodec(),
            &flutter::StandardMessageCodec::GetInstance(&serializer));
  EXPECT_EQ(&FirebaseAppHostApi::ChannelCodec(), &FirebaseCoreHostApi::ChannelCodec());
}

TEST(PigeonInternalCodecSerializerTest, OptionsWithRequiredFieldsOnlyOnTheWire) {
  CoreFirebaseOptions options("k", "", "s", "p");
  Bytes expected{0x81, 0x0C, 14, 0x07, 1, 'k', 0x07, 0, 0x07, 1, 's', 0x07, 1, 'p'};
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
  ASSERT_NE(back.storage_bucket(), nullptr);
  EXPECT_EQ(*back.storage_bucket(), "");
}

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
  expected.insert(expected.end(), first_bytes.begin(), first_bytes.end());
  expected.insert(expected.end(), second_bytes.begin(), second_bytes.end());
  EXPECT_EQ(Encode(EncodableList{EncodableValue(CustomEncodableValue(first)),
                                 EncodableValue(CustomEncodableValue(second))}),
            expected);
}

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
  fields[1] = CustomEncodableValue(response);
  Bytes wrong_class{0x82};
  Bytes list = Encode(fields);
  wrong_class.insert(wrong_class.end(), list.begin(), list.end());
  EXPECT_THROW(static_cast<void>(Codec().DecodeMessage(wrong_class)), std::bad_any_cast);
}

TEST(PigeonInternalCodecSerializerTest, TruncatedRecordsDecodeToNoValue) {
  Bytes encoded = Encode(CustomEncodableValue(AllFields()));
  for (size_t length = 1; length < encoded.size(); ++length) {
    EXPECT_EQ(Codec().DecodeMessage(encoded.data(), length), nullptr) << length;
  }
}

}  // namespace
}  // namespace firebase_core_windows

/*
 * Tests the start-up application through its static functions and the app list parser, without an
 * engine. Replies are built with the same codec that the application decodes with, then compared
 * with the text shown to the user. The last test feeds seeded random bytes and texts to the reply
 * description and the parser.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/application/dart_codec.h"
#include "platform/application/demo_apps.h"
#include "platform/application/startup_application.h"
#include "platform/flutter/client_wrapper/custom_encodable_value.h"

namespace tarvel_application {
namespace {

using flutter::CustomEncodableValue;
using flutter::EncodableList;
using flutter::EncodableMap;
using flutter::EncodableValue;
using Bytes = std::vector<uint8_t>;

Bytes Encode(const EncodableValue& value) {
  return *DartRecordSerializer::Codec().EncodeMessage(value);
}

// Wraps a record the way the codec's reader returns it, so that Encode writes the type byte and
// then the fields as one list.
EncodableValue Record(uint8_t type, EncodableList fields) {
  return EncodableValue(CustomEncodableValue(DartRecord{type, std::move(fields)}));
}

// An app record as a reply carries it. The description uses just the name at position 0 and,
// inside the options record at position 1, the project at position 3.
EncodableValue App(const std::string& name, const std::string& project) {
  EncodableList options = {EncodableValue("key"), EncodableValue("id"), EncodableValue("sender"),
                           EncodableValue(project)};
  // Pads the four texts with nulls up to the 14 positions of an options record; the project stays
  // at index 3.
  options.resize(14);
  return Record(DartRecordSerializer::kAppType,
                {EncodableValue(name), Record(DartRecordSerializer::kOptionsType, options),
                 EncodableValue(), EncodableValue(EncodableMap{})});
}

// Stands for a reply that did arrive. An empty vector still gives the "no handler" text, because a
// size of 0 is enough for that, whatever data() returns.
std::string Describe(const std::string& method, const Bytes& reply) {
  return StartupApplication::DescribeReply(method, reply.data(), reply.size(), true);
}

TEST(StartupApplicationTest, DescribesEveryKindOfReply) {
  struct Case {
    const char* name;
    const char* method;
    Bytes reply;
    const char* text;
  };
  // Each list of one list names the element's type: compilers disagree on whether a list braced
  // around one list is a copy of it or holds it.
  const Case kCases[] = {
      {"no handler", "initializeCore", {}, "no handler (empty reply)"},
      {"no apps", "initializeCore", Encode(EncodableList{EncodableValue(EncodableList{})}),
       "no apps"},
      {"two apps", "initializeCore",
       Encode(EncodableList{EncodableValue(EncodableList{App("a", "pa"), App("b", "pb")})}),
       "2 apps: a (project pa), b (project pb)"},
      {"one app", "initializeApp", Encode(EncodableList{App("demo", "tarvel-demo")}),
       "app demo (project tarvel-demo)"},
      {"error envelope", "initializeApp",
       Encode(EncodableList{EncodableValue("app_name_arg unexpectedly null."),
                            EncodableValue("Error"), EncodableValue()}),
       "error app_name_arg unexpectedly null.: Error"},
      {"a value where apps belong", "initializeCore", Encode(EncodableList{EncodableValue(3)}),
       "an unexpected value"},
      {"a record of another type", "initializeApp",
       Encode(EncodableList{Record(140, {EncodableValue(1)})}), "app an unexpected value"},
      {"not a list", "initializeCore", Encode(EncodableValue("x")),
       "a reply that cannot be read (3 bytes)"},
      {"record without a list body", "initializeApp", Bytes{12, 1, 130, 0},
       "a reply that cannot be read (4 bytes)"},
      {"empty list", "initializeApp", Encode(EncodableList{}), "an empty answer"},
  };
  // The byte counts in the expected texts are encoded sizes: "x" takes 3 bytes, for its type, its
  // length and the character. The hand-written reply of 4 bytes is a list of one record of type
  // 130 whose body is null instead of a list.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Describe(c.method, c.reply), c.text);
  }
  // The flag for an unanswered call is tested before pointer and size, so this case does not turn
  // into "no handler".
  EXPECT_EQ(StartupApplication::DescribeReply("initializeCore", nullptr, 0, false),
            "no reply: the engine ended");
}

TEST(StartupApplicationTest, InitializeAppCarriesTheNameAndAnOptionsRecord) {
  DemoApp app{"demo",
              {{"api_key", "k"},
               {"app_id", "i"},
               {"project_id", "p"},
               {"storage_bucket", "b"},
               {"unknown_option", "ignored"}}};
  Bytes message = StartupApplication::InitializeAppMessage(app);
  std::unique_ptr<EncodableValue> decoded = DartRecordSerializer::Codec().DecodeMessage(message);
  // Has to stop the test here, since the next line dereferences the pointer.
  ASSERT_TRUE(decoded);
  const auto& list = std::get<EncodableList>(*decoded);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(std::get<std::string>(list[0]), "demo");
  const DartRecord* options = AsRecord(list[1]);
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->type, 129);
  // Starts as 14 nulls, so the comparison also proves that positions not set below were sent as
  // null and that "unknown_option", which has no position, was left out.
  EncodableList expected(14);
  expected[0] = EncodableValue("k");
  expected[1] = EncodableValue("i");
  expected[2] = EncodableValue("");  // Required: an empty text, never null.
  expected[3] = EncodableValue("p");
  expected[6] = EncodableValue("b");
  EXPECT_EQ(options->fields, expected);
}

// Four entries give two apps: the one without a name and the plain text are skipped. The number 7
// for "project_id" drops that option alone, not its app, and an app without "options" is kept with
// an empty map.
TEST(DemoAppsTest, ReadsAppsAndSkipsWhatIsNotAnApp) {
  std::vector<DemoApp> apps;
  std::string error;
  ASSERT_TRUE(ParseDemoApps(R"({"apps": [
      {"name": "one", "options": {"api_key": "k", "project_id": 7}},
      {"options": {"api_key": "no name"}},
      "not an object",
      {"name": "two"}]})",
                            &apps, &error))
      << error;
  ASSERT_EQ(apps.size(), 2u);
  EXPECT_EQ(apps[0].name, "one");
  EXPECT_EQ(apps[0].options, (std::map<std::string, std::string>{{"api_key", "k"}}));
  EXPECT_EQ(apps[1].name, "two");
  EXPECT_TRUE(apps[1].options.empty());
}

// Covers both kinds of refusal: texts that do not parse, and valid JSON where the root is not an
// object or "apps" is missing or not a list. Each must also leave a reason in error.
TEST(DemoAppsTest, RejectsTextsWithoutAnAppList) {
  for (const char* json : {"", "{", "[1, 2]", "{\"apps\": 3}", "{\"other\": []}"}) {
    SCOPED_TRACE(json);
    std::vector<DemoApp> apps;
    std::string error;
    EXPECT_FALSE(ParseDemoApps(json, &apps, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(DemoAppsTest, ShippedListHasAnAppWithCompleteOptions) {
  std::vector<DemoApp> apps;
  std::string error;
  ASSERT_TRUE(ReadDemoApps(std::filesystem::u8path(TARVEL_APPLICATION_ASSETS), &apps, &error))
      << error;
  ASSERT_FALSE(apps.empty());
  // These are the options that InitializeAppMessage sends as an empty text when they are absent,
  // so a gap in the shipped list would not show up as a null on the wire. Just the first app is
  // checked.
  for (const char* required : {"api_key", "app_id", "messaging_sender_id", "project_id"}) {
    SCOPED_TRACE(required);
    ASSERT_TRUE(apps[0].options.count(required));
    EXPECT_FALSE(apps[0].options.at(required).empty());
  }
}

// Replies come from the host and the app list from a file: random input must be described or
// refused, never crash.
TEST(StartupApplicationTest, SeededRandomRepliesAndListsAreHandled) {
  // A fixed seed makes each run use the same inputs, so a failure can be repeated.
  std::mt19937 random(1215);
  // Few distinct bytes, among them the record types 129 and 130, build nested values far more
  // often than evenly spread bytes would.
  const uint8_t kAlphabet[] = {0, 1, 2, 3, 7, 12, 13, 129, 130, 254, 255, 'a'};
  for (int round = 0; round < 20000; ++round) {
    Bytes reply(random() % 48);
    for (uint8_t& b : reply) b = kAlphabet[random() % sizeof(kAlphabet)];
    // Show takes an empty outcome for a call still waiting, so a description must never be empty.
    ASSERT_FALSE(Describe(round % 2 ? "initializeCore" : "initializeApp", reply).empty());
  }
  const char kJson[] = "{}[]\":,apsnme0 ";
  for (int round = 0; round < 3000; ++round) {
    std::string json(random() % 40, ' ');
    // The - 1 keeps the array's closing zero out of the choice; a zero would end the text early
    // for the parser.
    for (char& c : json) c = kJson[random() % (sizeof(kJson) - 1)];
    std::vector<DemoApp> apps;
    std::string error;
    (void)ParseDemoApps(json, &apps, &error);
  }
}

}  // namespace
}  // namespace tarvel_application

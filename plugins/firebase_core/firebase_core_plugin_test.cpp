// The Core plugin on the real runtime, through the wire: messages go in as bytes through the
// Dart-side peer of the in-process engine, replies come back as bytes and are decoded.

#include "plugins/firebase_core/firebase_core_plugin.h"

#include <gtest/gtest.h>

#include <any>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "firebase/app/app.h"
#include "firebase/core/library_registry.h"
#include "firebase/core/log.h"
#include "firebase/heartbeat/date_provider.h"
#include "firebase/heartbeat/heartbeat_log.h"
#include "firebase/support/log_hook.h"
#include "platform/flutter/client_wrapper/flutter_engine.h"
#include "platform/flutter/client_wrapper/flutter_project.h"
#include "plugins/firebase_core/channel_names.h"
#include "plugins/firebase_core/firebase_core_plugin_c_api.h"
#include "plugins/firebase_core/firebase_plugin_registry.h"
#include "testing/app_data_folder.h"
#include "testing/dart_peer.h"
#include "testing/log_capture.h"
#include "testing/stderr_capture.h"
#include "testing/temp_dir.h"

namespace firebase_core_windows {
namespace {

using Bytes = std::vector<uint8_t>;
using flutter::CustomEncodableValue;
using flutter::EncodableList;
using flutter::EncodableMap;
using flutter::EncodableValue;
using testing_support::DartPeer;

// Each registration in these tests uses this one name, also the repeated one on the same engine.
constexpr char kRegistrarName[] = "FirebaseCorePluginCApi";
// The user agent after the plugin's registration and the first app, in name order.
constexpr char kFullAgent[] =
    "fire-cpp/13.11.0 fire-cpp-arch/x86_64 fire-cpp-buildsrc/github_action_built "
    "fire-cpp-os/windows fire-cpp-stl/MD zezivad-ovev-irid/4.14.0";

// The values differ from those of Options(), so a comparison shows whether a field came from the
// file or from the request. The project number 99 is expected back as the messaging sender id.
const char kDesktopConfig[] = R"json({
  "project_info": {"project_number": "99", "firebase_url": "https://file.example",
                   "project_id": "file-project", "storage_bucket": "file-bucket"},
  "client": [{"client_info": {"mobilesdk_app_id": "file-app-id",
                              "android_client_info": {"package_name": "com.file"}},
              "api_key": [{"current_key": "file-key"}],
              "services": {"analytics_service": {
                  "analytics_property": {"tracking_id": "UA-file"}}}}]})json";

// The key is the one field that varies, so tests can send two requests that differ and tell from
// api_key() which one an app was made from.
CoreFirebaseOptions Options(const std::string& api_key = "key") {
  return CoreFirebaseOptions(api_key, "1:2:web:3", "sender", "project");
}

Bytes Encode(const EncodableValue& value) {
  // The encoded buffer belongs to a temporary, so the bytes are copied out by returning them by
  // value.
  return *FirebaseCoreHostApi::ChannelCodec().EncodeMessage(value);
}

// The list has the layout HandleInitializeApp reads: the name at index 0, the options as a custom
// value at index 1.
EncodableValue InitializeAppMessage(const std::string& name, const CoreFirebaseOptions& options) {
  return EncodableValue(
      EncodableList{EncodableValue(name), EncodableValue(CustomEncodableValue(options))});
}

// Returns a reference into `value`, so the decoded reply must stay alive while the response is in
// use. A value of another type throws, which fails the test.
const CoreInitializeResponse& AsResponse(const EncodableValue& value) {
  return std::any_cast<const CoreInitializeResponse&>(std::get<CustomEncodableValue>(value));
}

std::vector<std::string> NamesIn(const EncodableList& responses) {
  std::vector<std::string> names;
  for (const EncodableValue& value : responses) names.push_back(AsResponse(value).name());
  return names;
}

// An error has three elements, code, message and details, the last one null here. A success has a
// single element, so the size of the list tells the two apart.
EncodableValue ErrorEnvelope(const std::string& code, const std::string& message) {
  return EncodableValue(
      EncodableList{EncodableValue(code), EncodableValue(message), EncodableValue()});
}

// Another Firebase plugin: tells its constants apart by a tag and counts what it was asked.
class FakeFirebasePlugin : public FlutterFirebasePlugin {
 public:
  explicit FakeFirebasePlugin(std::string tag) : tag_(std::move(tag)) {}

  // The app's name goes into the constants so that a test can see which app the plugin was asked
  // about.
  EncodableMap PluginConstantsForApp(const firebase::App& app) override {
    ++constants_calls;
    return EncodableMap{{EncodableValue("tag"), EncodableValue(tag_)},
                        {EncodableValue("app"), EncodableValue(app.name())}};
  }
  void OnCoreReinitialized() override { ++reinitialized; }

  int constants_calls = 0;
  int reinitialized = 0;

 private:
  std::string tag_;
};

// The error_code overload reports a missing folder as false where the other one could throw; the
// path is then empty.
std::filesystem::path InMemoryFolder() {
  std::error_code error;
  return std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : "";
}

// One engine with the Core plugin registered the way the plugin registrant does it, a Dart-side
// peer, and a runtime that is empty before and after: apps and their heartbeat files stay in
// the test's own folders, and the working folder holds a configuration file only when the test
// writes one.
class FirebaseCorePluginTest : public ::testing::Test {
 protected:
  // The library registry is emptied before the registration. The other way round, the plugin's own
  // entry would be deleted again and the user agent would no longer equal kFullAgent.
  void SetUp() override {
    firebase::DeleteLibraryRegistry();
    FirebaseCorePluginCApiRegisterWithRegistrar(engine_.GetRegistrarForPlugin(kRegistrarName));
  }
  void TearDown() override {
    // Destroying the apps lets their due heartbeat recordings finish. It happens here because the
    // members, with the app data folder among them, are destroyed after TearDown.
    firebase::DestroyAllApps();
    firebase::DeleteLibraryRegistry();
    // The announced plugins are locals of the test body and are gone by now. An entry left in the
    // registry would be a dangling pointer for the next test that creates or lists an app.
    for (const std::string& name : announced_) {
      FirebasePluginRegistry::GetInstance().RemoveForTesting(name);
    }
  }

  void Announce(const std::string& name, FlutterFirebasePlugin* plugin) {
    RegisterFlutterFirebasePlugin(name.c_str(), plugin);
    // A name announced twice is also recorded twice, so TearDown may ask for the removal of a name
    // that is already gone.
    announced_.push_back(name);
  }

  // The decoded reply to `message`, which must come exactly once and decode.
  EncodableValue Call(const char* channel, const Bytes& message) {
    return Call(peer_, channel, message);
  }
  EncodableValue Call(const char* channel, const EncodableValue& message) {
    return Call(channel, Encode(message));
  }
  // Takes the peer as an argument so that a test with an engine of its own can share these checks.
  static EncodableValue Call(DartPeer& peer, const char* channel, const Bytes& message) {
    std::shared_ptr<testing_support::PendingReply> pending = peer.Post(channel, message);
    // The count can be read right after Post because the plugin answers before its handler
    // returns.
    EXPECT_EQ(pending->completions(), 1) << channel;
    std::unique_ptr<EncodableValue> decoded =
        FirebaseCoreHostApi::ChannelCodec().DecodeMessage(pending->bytes());
    if (!decoded) {
      // ADD_FAILURE notes the failure and goes on; the ASSERT macros return without a value and so
      // cannot be used in a function that returns one.
      ADD_FAILURE() << "no decodable reply on " << channel;
      return EncodableValue();
    }
    return *decoded;
  }

  // The response of a successful initializeApp.
  CoreInitializeResponse InitializeApp(const std::string& name,
                                       const CoreFirebaseOptions& options) {
    EncodableValue reply = Call(channels::kInitializeApp, InitializeAppMessage(name, options));
    const auto& envelope = std::get<EncodableList>(reply);
    // An error reply would show three elements here, and AsResponse would then throw because the
    // first of them is a text. The response is returned by value, since `reply` ends with this
    // function.
    EXPECT_EQ(envelope.size(), 1u) << testing::PrintToString(reply);
    return AsResponse(envelope.at(0));
  }

  // The app list of a successful initializeCore.
  EncodableList InitializeCore() {
    EncodableValue reply = Call(channels::kInitializeCore, EncodableValue());
    const auto& envelope = std::get<EncodableList>(reply);
    // The lists are nested: the outer one is the envelope with its single element, and that
    // element is the list of apps.
    EXPECT_EQ(envelope.size(), 1u);
    return std::get<EncodableList>(envelope.at(0));
  }

  firebase::HeartbeatLog ReadHeartbeatFile(const std::string& file_name) const {
    std::ifstream in(app_data_.path() / "firebase-heartbeat" / file_name, std::ios::binary);
    // The extra parentheses keep the line from being parsed as a function declaration. A file that
    // cannot be opened yields no bytes, and the decoder is then given a size of 0.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    return firebase::DecodeHeartbeatLog(bytes.data(), bytes.size());
  }

  // In memory where there is such a folder: thousands of heartbeat files are written, flushed
  // and removed again. (Windows uses the Wine prefix's own folder whatever is given.)
  testing_support::ScopedAppDataFolder app_data_{InMemoryFolder()};
  testing_support::TempDir working_folder_;
  // Declared after working_folder_ because it uses that folder's path. Members are destroyed in
  // reverse order, so this one ends before the folder does.
  testing_support::ScopedCurrentDir in_working_folder_{working_folder_.path()};
  testing_support::LogCapture log_;
  std::vector<std::string> announced_;
  flutter::FlutterEngine engine_{flutter::EngineProject(L"data")};
  // Built from engine_, so it must be declared after it; it is then also destroyed first.
  DartPeer peer_{engine_.engine()};
};

TEST_F(FirebaseCorePluginTest, InitializeAppFromBytesCreatesTheAppAndItsHeartbeatFile) {
  EXPECT_EQ(firebase::GetLibraryVersion("zezivad-ovev-irid"), "4.14.0");
  // The date is read before and after the app's life because the test may run across midnight; the
  // recorded date has to be one of the two.
  const std::string before = firebase::DateProviderImpl().CurrentDate();

  CoreFirebaseOptions options = Options();
  options.set_storage_bucket("bucket");
  CoreInitializeResponse response = InitializeApp("alpha", options);

  EXPECT_EQ(response.name(), "alpha");
  // Full equality holds because the request sets nothing that is lost on the way back. A tracking
  // id or an empty database URL would make the two differ.
  EXPECT_EQ(response.options(), options);
  EXPECT_EQ(response.reserved_flag(), nullptr);
  EXPECT_TRUE(response.plugin_constants().empty());
  const firebase::App* app = firebase::FindApp("alpha");
  ASSERT_NE(app, nullptr);
  EXPECT_STREQ(app->options().storage_bucket(), "bucket");
  EXPECT_EQ(firebase::GetUserAgent(), kFullAgent);

  // Destroying the app lets its due recording finish.
  firebase::DestroyAllApps();
  const std::string after = firebase::DateProviderImpl().CurrentDate();
  firebase::HeartbeatLog log = ReadHeartbeatFile("heartbeats-alpha");
  // The log keeps its dates under the user agent. Finding kFullAgent as the key shows that the
  // plugin's library entry was in place before the app recorded its heartbeat.
  ASSERT_EQ(log.heartbeats.count(kFullAgent), 1u) << testing::PrintToString(log.heartbeats);
  const std::vector<std::string>& dates = log.heartbeats[kFullAgent];
  ASSERT_EQ(dates.size(), 1u);
  EXPECT_TRUE(dates[0] == before || dates[0] == after) << dates[0];
  EXPECT_EQ(log.last_logged_date, dates[0]);
}

TEST_F(FirebaseCorePluginTest, FirstInitializeCoreWithoutAppsListsNothing) {
  FakeFirebasePlugin plugin("p");
  Announce("plugin", &plugin);

  // The outer list is the success envelope, the inner one the empty list of apps. With no app to
  // describe, the plugin is not asked for constants, and a first call does not notify it either.
  EXPECT_EQ(Call(channels::kInitializeCore, EncodableValue()),
            EncodableValue(EncodableList{EncodableValue(EncodableList{})}));
  EXPECT_EQ(plugin.reinitialized, 0);
  EXPECT_EQ(plugin.constants_calls, 0);
}

TEST_F(FirebaseCorePluginTest, SameNameTwiceIsAnsweredWithTheFirstOptions) {
  CoreInitializeResponse first = InitializeApp("alpha", Options("first-key"));
  CoreInitializeResponse second = InitializeApp("alpha", Options("second-key"));

  // A taken name is not an error for the caller: the reply describes the existing app, and the
  // conflict shows in the log alone.
  EXPECT_EQ(second, first);
  EXPECT_EQ(second.options().api_key(), "first-key");
  EXPECT_TRUE(log_.Has(firebase::kLogLevelError,
                       "App alpha already created, options will not be applied."));
}

TEST_F(FirebaseCorePluginTest, InitializeCoreListsOtherAppsByNameThenTheDefaultApp) {
  // Created out of order, with each name also used as the key, so that an entry of the list can be
  // matched to its own options. By bytes, '_' (0x5F) sorts before 'a' (0x61), so the last place of
  // "__FIRAPP_DEFAULT" shows that the default app is not merely sorted in with the others.
  for (const char* name : {"b", "__FIRAPP_DEFAULT", "a"}) InitializeApp(name, Options(name));

  EncodableList apps = InitializeCore();
  EXPECT_EQ(NamesIn(apps), (std::vector<std::string>{"a", "b", "__FIRAPP_DEFAULT"}));
  EXPECT_EQ(AsResponse(apps[2]).options().api_key(), "__FIRAPP_DEFAULT");
  EXPECT_NE(firebase::DefaultApp(), nullptr);
}

TEST_F(FirebaseCorePluginTest, DescribesOptionsAsTheWireTableSays) {
  CoreFirebaseOptions options = Options();
  // Present but empty in the request. The runtime holds an empty text for it either way, so the
  // description cannot tell it from an absent one and gives null.
  options.set_database_url("");
  options.set_tracking_id("UA-1");
  options.set_extra_option_4("carried");
  options.set_extra_option_13("carried");
  CoreInitializeResponse response = InitializeApp("alpha", options);

  const CoreFirebaseOptions& described = response.options();
  EXPECT_EQ(described.database_url(), nullptr);
  // Index 5 is the place of database_url in the wire list; the field must be null there and not an
  // empty text.
  EXPECT_TRUE(described.ToFieldList()[5].IsNull());
  EXPECT_EQ(described.tracking_id(), nullptr);
  EXPECT_EQ(described.extra_option_4(), nullptr);
  EXPECT_EQ(described.extra_option_13(), nullptr);
  // The tracking id does reach the runtime. It is lost on the way back, in the reply to
  // initializeApp as well as in the list.
  EXPECT_STREQ(firebase::FindApp("alpha")->options().tracking_id(), "UA-1");
  EXPECT_EQ(AsResponse(InitializeCore().at(0)).options().tracking_id(), nullptr);
}

// Needs neither engine nor app, since the two conversions work on plain option objects; hence no
// fixture.
TEST(CoreOptionsConversionTest, EmptyRequiredFieldsStayStringsAndTextsEndAtNul) {
  firebase::AppOptions options;
  options.set_database_url("");
  options.set_storage_bucket("bucket");
  options.set_tracking_id("UA-1");
  CoreFirebaseOptions described = CoreOptionsFromAppOptions(options);
  EncodableList fields = described.ToFieldList();
  // A required field that is empty stays an empty text, while the empty optional field at index 5
  // becomes null.
  EXPECT_EQ(fields[0], EncodableValue(""));
  EXPECT_TRUE(fields[5].IsNull());
  EXPECT_EQ(fields[6], EncodableValue("bucket"));
  EXPECT_TRUE(fields[8].IsNull());

  // The length 6 covers the 'k', the NUL and "tail". Without it the string would already end at
  // "k" and the cut in the conversion would go untested.
  CoreFirebaseOptions request(std::string("k\0tail", 6), "id", "sender", "project");
  // Present, but with a NUL as its first byte, so the runtime receives an empty text.
  request.set_storage_bucket(std::string("\0b", 2));
  request.set_extra_option_7("ignored");
  firebase::AppOptions converted = AppOptionsFromCoreOptions(request);
  EXPECT_STREQ(converted.api_key(), "k");
  EXPECT_STREQ(converted.storage_bucket(), "");
  EXPECT_STREQ(converted.package_name(), "");
  EXPECT_STREQ(converted.database_url(), "");
}

TEST_F(FirebaseCorePluginTest, DeleteAndSwitchesAnswerNullAndKeepTheApp) {
  InitializeApp("alpha", Options());
  // A list with one null in it: success without a value, as opposed to the three elements of an
  // error.
  const EncodableValue null_result(EncodableList{EncodableValue()});
  const EncodableValue alpha("alpha");
  const EncodableValue unknown("never-created");

  // The same three calls for an app that exists and for one that does not; the answers must not
  // differ, as the name is not looked up.
  for (const EncodableValue& name : {alpha, unknown}) {
    SCOPED_TRACE(std::get<std::string>(name));
    EXPECT_EQ(Call(channels::kDelete, EncodableValue(EncodableList{name})), null_result);
    EXPECT_EQ(Call(channels::kSetAutomaticDataCollectionEnabled,
                   EncodableValue(EncodableList{name, EncodableValue(false)})),
              null_result);
    EXPECT_EQ(Call(channels::kSetAutomaticResourceManagementEnabled,
                   EncodableValue(EncodableList{name, EncodableValue(true)})),
              null_result);
  }
  // The delete above was answered as a success, and yet the app is still listed.
  EXPECT_EQ(NamesIn(InitializeCore()), std::vector<std::string>{"alpha"});
}

TEST_F(FirebaseCorePluginTest, PluginConstantsAreKeyedByRegistrationName) {
  // The map is empty because no plugin is announced yet. Those announced next appear in the
  // following response without a new registration, since the registry is read each time an app is
  // described.
  EXPECT_TRUE(InitializeApp("alpha", Options()).plugin_constants().empty());

  FakeFirebasePlugin storage("storage-tag");
  FakeFirebasePlugin auth("auth-tag");
  Announce("storage", &storage);
  Announce("auth", &auth);
  CoreInitializeResponse response = InitializeApp("beta", Options());

  // The map is ordered by its keys, so it does not matter that "storage" was announced before
  // "auth".
  const EncodableMap expected{
      {EncodableValue("auth"),
       EncodableValue(EncodableMap{{EncodableValue("tag"), EncodableValue("auth-tag")},
                                   {EncodableValue("app"), EncodableValue("beta")}})},
      {EncodableValue("storage"),
       EncodableValue(EncodableMap{{EncodableValue("tag"), EncodableValue("storage-tag")},
                                   {EncodableValue("app"), EncodableValue("beta")}})},
  };
  EXPECT_EQ(response.plugin_constants(), expected);
}

TEST_F(FirebaseCorePluginTest, InitializeCoreAgainNotifiesEveryPluginOnceFirst) {
  FakeFirebasePlugin first("first");
  FakeFirebasePlugin second("second");
  Announce("first", &first);
  Announce("second", &second);

  // Three calls make two notifications: the first one just sets the flag, and the second and third
  // reach both plugins.
  InitializeCore();
  EXPECT_EQ(first.reinitialized, 0);
  InitializeCore();
  EXPECT_EQ(first.reinitialized, 1);
  EXPECT_EQ(second.reinitialized, 1);
  InitializeCore();
  EXPECT_EQ(first.reinitialized, 2);
  EXPECT_EQ(second.reinitialized, 2);
}

TEST_F(FirebaseCorePluginTest, AnnouncingUnderATakenNameReplacesThePlugin) {
  FakeFirebasePlugin replaced("replaced");
  FakeFirebasePlugin replacement("replacement");
  Announce("plugin", &replaced);
  Announce("plugin", &replacement);
  InitializeApp("alpha", Options());
  InitializeCore();
  InitializeCore();

  // "alpha" is described three times, once on creation and once in each of the two lists, and each
  // time the replacement is asked. Of the two initializeCore calls the second notifies, hence the
  // single count below.
  EXPECT_EQ(replaced.constants_calls, 0);
  EXPECT_EQ(replaced.reinitialized, 0);
  EXPECT_GT(replacement.constants_calls, 0);
  EXPECT_EQ(replacement.reinitialized, 1);
}

TEST_F(FirebaseCorePluginTest, PluginsAnnouncedBeforeTheCorePluginTakePart) {
  FakeFirebasePlugin early("early");
  Announce("early", &early);
  // A second engine gives the test a Core plugin that registers after the announcement; the
  // fixture's own was registered before it, in SetUp.
  flutter::FlutterEngine engine(flutter::EngineProject(L"data"));
  DartPeer peer(engine.engine());
  FirebaseCorePluginCApiRegisterWithRegistrar(engine.GetRegistrarForPlugin(kRegistrarName));

  EncodableValue reply =
      Call(peer, channels::kInitializeApp, Encode(InitializeAppMessage("alpha", Options())));
  const CoreInitializeResponse& response = AsResponse(std::get<EncodableList>(reply).at(0));
  // The entry is there because the announced plugins are kept in one registry shared by the Core
  // plugins and not in the plugin object.
  EXPECT_EQ(response.plugin_constants().count(EncodableValue("early")), 1u);
}

TEST_F(FirebaseCorePluginTest, RegisteringAgainRebindsTheChannelsToANewPlugin) {
  FakeFirebasePlugin plugin("p");
  Announce("plugin", &plugin);
  InitializeCore();
  InitializeCore();
  EXPECT_EQ(plugin.reinitialized, 1);

  // The new plugin has not seen an initializeCore yet.
  FirebaseCorePluginCApiRegisterWithRegistrar(engine_.GetRegistrarForPlugin(kRegistrarName));
  // The old plugin has its flag set and would notify here, raising the count to 2. The new one
  // starts with the flag unset, so this counts as its first call.
  InitializeCore();
  EXPECT_EQ(plugin.reinitialized, 1);
  EXPECT_EQ(firebase::GetLibraryVersion("zezivad-ovev-irid"), "4.14.0");
  // Recording the same library with the same version a second time must not log a warning.
  EXPECT_TRUE(log_.Texts(firebase::kLogLevelWarning).empty());
}

// Support code (the heartbeat's gzip and Variant, every lock) logs through the runtime's log
// from the plugin's registration on, not only where a test main has set that up.
TEST_F(FirebaseCorePluginTest, RegistrationRoutesTheLinesOfSupportCodeToTheLog) {
  // Removes the writer that the fixture's registration installed. The line below can then reach
  // the log just through the registration made in this test.
  firebase::SetSupportLogWriter(nullptr);
  FirebaseCorePluginCApiRegisterWithRegistrar(engine_.GetRegistrarForPlugin(kRegistrarName));
  firebase::SupportLog(firebase::kSupportLogWarning, "from %s", "support code");
  // Puts the hook in place for later tests even when the registration above failed to do it. It
  // runs after the line was logged, so it cannot make the check below pass.
  firebase::InstallSupportLogHook();
  EXPECT_TRUE(log_.Has(firebase::kLogLevelWarning, "from support code"));
}

TEST_F(FirebaseCorePluginTest, MissingRequiredOptionsAreAnsweredWithAnErrorNamingThem) {
  // The key and the project id are empty and the app id is set, so two names are joined by "and"
  // and the sentence ends in "them all".
  EXPECT_EQ(
      Call(channels::kInitializeApp,
           InitializeAppMessage("alpha", CoreFirebaseOptions("", "1:2:web:3", "sender", ""))),
      ErrorEnvelope("invalid-options",
                    "Firebase app \"alpha\" was not created: its options lack apiKey and "
                    "projectId, and no google-services-desktop.json or google-services.json in "
                    "the working folder supplied them all."));
  // The key is two bytes long but starts with a NUL, so it counts as missing. With a single name
  // the sentence ends in "it".
  EXPECT_EQ(
      Call(channels::kInitializeApp,
           InitializeAppMessage("beta", CoreFirebaseOptions(std::string("\0k", 2), "1:2:web:3",
                                                            "sender", "project"))),
      ErrorEnvelope("invalid-options",
                    "Firebase app \"beta\" was not created: its options lack apiKey, and no "
                    "google-services-desktop.json or google-services.json in the working "
                    "folder supplied it."));
  // Neither refused request may leave an app behind; the next step relies on that when it uses the
  // name "alpha" again.
  EXPECT_TRUE(firebase::ListApps().empty());
  EXPECT_TRUE(log_.Has(firebase::kLogLevelError,
                       "App ID, API key, and Project ID must be specified in App options."));

  // A configuration file completes what is missing, and only that.
  working_folder_.WriteFile("google-services-desktop.json", kDesktopConfig);
  // The empty key and project id come from the file, while the app id and the sender keep the
  // request's values although the file has its own. The file's database URL and bucket do not
  // appear, though the request left them out too.
  CoreInitializeResponse response =
      InitializeApp("alpha", CoreFirebaseOptions("", "1:2:web:3", "sender", ""));
  EXPECT_EQ(response.options(),
            CoreFirebaseOptions("file-key", "1:2:web:3", "sender", "file-project"));
}

TEST_F(FirebaseCorePluginTest, OptionsFromResourceComesFromTheDefaultConfigFile) {
  // The working folder is still empty, so the load itself fails and the reply carries the
  // not-found code.
  EXPECT_EQ(Call(channels::kOptionsFromResource, EncodableValue()),
            ErrorEnvelope("options-not-found",
                          "No Firebase options resource on this host, and no "
                          "google-services-desktop.json or google-services.json in the working "
                          "folder could be loaded."));

  working_folder_.WriteFile("google-services.json", R"json({
    "project_info": {"project_id": "file-project"},
    "client": [{"client_info": {"android_client_info": {"package_name": "com.file"}}}]})json");
  // This file loads but has neither key nor app id, so the answer changes from not found to
  // invalid options.
  EXPECT_EQ(
      Call(channels::kOptionsFromResource, EncodableValue()),
      ErrorEnvelope("invalid-options", "The default configuration file lacks apiKey and appId."));

  // Both files exist now. The expected values all come from the desktop file, which shows that it
  // is preferred.
  working_folder_.WriteFile("google-services-desktop.json", kDesktopConfig);
  // The file also holds a tracking id. It is not among the expected values because
  // CoreOptionsFromAppOptions leaves it out.
  CoreFirebaseOptions expected("file-key", "file-app-id", "99", "file-project");
  expected.set_database_url("https://file.example");
  expected.set_storage_bucket("file-bucket");
  EXPECT_EQ(Call(channels::kOptionsFromResource, EncodableValue()),
            EncodableValue(EncodableList{EncodableValue(CustomEncodableValue(expected))}));
  // Reading the default options must not create an app from them.
  EXPECT_TRUE(firebase::ListApps().empty());
}

TEST_F(FirebaseCorePluginTest, OddNamesAreTakenAsTheRuntimeTakesThem) {
  // The runtime's names end at a NUL byte, like its options.
  EXPECT_EQ(InitializeApp(std::string("nul\0tail", 8), Options()).name(), "nul");
  // Finds the app that was created from "nul\0tail" above, so the answer has that app's key and
  // not "other".
  EXPECT_EQ(InitializeApp("nul", Options("other")).options().api_key(), "key");

  // Long enough that its size no longer fits the single size byte the standard codec uses for
  // short texts.
  const std::string long_name(10000, 'n');
  EXPECT_EQ(InitializeApp(long_name, Options()).name(), long_name);
  EXPECT_EQ(InitializeApp("", Options()).name(), "");
  // An empty name is a name like the others and sorts first. The long one comes before "nul"
  // because 'n' is less than 'u' at the second character.
  EXPECT_EQ(NamesIn(InitializeCore()), (std::vector<std::string>{"", long_name, "nul"}));
}

// Messages of the wrong shape get one reply each and create nothing.
TEST_F(FirebaseCorePluginTest, BadMessagesAreAnsweredOnceAndCreateNothing) {
  const EncodableValue name("alpha");
  const EncodableValue options{CustomEncodableValue(Options())};
  // A custom options value whose list is too short, and one with a number for a text.
  Bytes short_options = {0x0C, 2, 0x07, 5, 'a', 'l', 'p', 'h', 'a', 0x81, 0x0C, 3};
  for (int i = 0; i < 3; ++i) short_options.insert(short_options.end(), {0x07, 1, 'x'});
  Bytes number_options = {0x0C, 2,    0x07, 5,    'a', 'l', 'p', 'h', 'a',
                          0x81, 0x0C, 14,   0x03, 1,   0,   0,   0};
  for (int i = 0; i < 13; ++i) number_options.push_back(0x00);

  // The cases stop at different steps. With the options missing, at(1) throws; with a map in their
  // place std::get does; with a response record the any_cast does. The last two cases try the
  // per-app channels with arguments of the wrong type.
  const struct {
    const char* label;
    const char* channel;
    Bytes message;
  } cases[] = {
      {"name missing", channels::kInitializeApp, Encode(EncodableValue(EncodableList{}))},
      {"name null", channels::kInitializeApp, Encode(EncodableList{EncodableValue(), options})},
      {"name a number", channels::kInitializeApp,
       Encode(EncodableList{EncodableValue(3), options})},
      {"options missing", channels::kInitializeApp, Encode(EncodableList{name})},
      {"options a map", channels::kInitializeApp,
       Encode(EncodableList{name, EncodableValue(EncodableMap{})})},
      {"options a response", channels::kInitializeApp,
       Encode(EncodableList{name, EncodableValue(CustomEncodableValue(
                                      CoreInitializeResponse("x", Options(), EncodableMap{})))})},
      {"options too short", channels::kInitializeApp, short_options},
      {"options field a number", channels::kInitializeApp, number_options},
      {"not a list", channels::kInitializeApp, Encode(EncodableValue("alpha"))},
      {"no bytes", channels::kInitializeApp, Bytes{}},
      {"enabled a string", channels::kSetAutomaticDataCollectionEnabled,
       Encode(EncodableList{name, EncodableValue("yes")})},
      {"delete of a list", channels::kDelete,
       Encode(EncodableList{EncodableValue(EncodableList{})})},
  };
  testing_support::StderrCapture stderr_text;
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.label);
    std::shared_ptr<testing_support::PendingReply> pending =
        peer_.Post(test_case.channel, test_case.message);
    EXPECT_TRUE(pending->answered());
    EXPECT_EQ(pending->completions(), 1);
    // An empty reply is accepted as an answer: it has passed the two checks above, and there is no
    // envelope in it to decode.
    if (pending->bytes().empty()) continue;
    std::unique_ptr<EncodableValue> reply =
        FirebaseCoreHostApi::ChannelCodec().DecodeMessage(pending->bytes());
    ASSERT_NE(reply, nullptr);
    // Three elements mark an error envelope; a success would have one.
    EXPECT_EQ(std::get<EncodableList>(*reply).size(), 3u);
  }
  EXPECT_TRUE(firebase::ListApps().empty());
}

// Every app has a heartbeat worker thread of its own. Wine starts threads slowly, and
// ThreadSanitizer follows at most 8128 at once: there a tenth of the apps does.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TARVEL_THREAD_SANITIZER 1
#endif
#endif
#if defined(_WIN32) || defined(__SANITIZE_THREAD__) || defined(TARVEL_THREAD_SANITIZER)
// With one worker thread for each app, 1000 stays below the limit of 8128, which 10000 would
// exceed.
constexpr int kManyApps = 1000;
#else
constexpr int kManyApps = 10000;
#endif

TEST_F(FirebaseCorePluginTest, ThousandsOfAppsAreListedInOneReply) {
  constexpr int kApps = kManyApps;
  std::vector<std::string> names;
  for (int i = 0; i < kApps; ++i) {
    char name[16];
    // Leading zeros make the order of the names that of the numbers: "app00002" sorts before
    // "app00010", while "app2" would sort after "app10". The last name, "app09999", takes 9 of the
    // 16 bytes with its NUL.
    std::snprintf(name, sizeof(name), "app%05d", i);
    names.emplace_back(name);
  }
  for (const std::string& name : names) {
    // Posts directly and does not use the fixture's InitializeApp, so thousands of replies need
    // not be decoded. The assertion ends the test at the first name that goes unanswered.
    std::shared_ptr<testing_support::PendingReply> pending =
        peer_.Post(channels::kInitializeApp, Encode(InitializeAppMessage(name, Options())));
    ASSERT_EQ(pending->completions(), 1) << name;
  }

  EncodableList apps = InitializeCore();
  // `names` was filled in ascending order and the list is sorted by name, so this one comparison
  // covers both completeness and order.
  EXPECT_EQ(NamesIn(apps), names);
}

}  // namespace
}  // namespace firebase_core_windows

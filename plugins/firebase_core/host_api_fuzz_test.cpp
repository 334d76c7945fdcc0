// Random and mutated messages on the six channels, through the Dart-side peer: every message
// is answered exactly once, with a well-formed envelope or the empty reply, and nothing
// escapes. First against an API that answers at once, then against the Core plugin on the real
// runtime, which must also describe only apps that are registered, as they are registered.

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "firebase/app/app.h"
#include "firebase/core/library_registry.h"
#include "firebase/heartbeat/heartbeat_log.h"
#include "firebase/heartbeat/heartbeat_storage.h"
#include "platform/flutter/client_wrapper/flutter_engine.h"
#include "platform/flutter/client_wrapper/flutter_project.h"
#include "plugins/firebase_core/channel_names.h"
#include "plugins/firebase_core/core_firebase_options.h"
#include "plugins/firebase_core/core_initialize_response.h"
#include "plugins/firebase_core/firebase_app_host_api.h"
#include "plugins/firebase_core/firebase_core_host_api.h"
#include "plugins/firebase_core/firebase_core_plugin.h"
#include "plugins/firebase_core/firebase_core_plugin_c_api.h"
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

const auto& kChannels = channels::kAll;

// Answers every call at once, as the plugin does, and counts the calls.
class AnsweringApi : public FirebaseCoreHostApi, public FirebaseAppHostApi {
 public:
  void InitializeApp(const std::string& app_name, const CoreFirebaseOptions& request,
                     std::function<void(ErrorOr<CoreInitializeResponse>)> result) override {
    ++calls["InitializeApp"];
    result(CoreInitializeResponse(app_name, request, EncodableMap{}));
  }
  void InitializeCore(std::function<void(ErrorOr<EncodableList>)> result) override {
    ++calls["InitializeCore"];
    result(EncodableList{});
  }
  void OptionsFromResource(std::function<void(ErrorOr<CoreFirebaseOptions>)> result) override {
    ++calls["OptionsFromResource"];
    result(FlutterError("unavailable", "no options resource"));
  }
  void SetAutomaticDataCollectionEnabled(
      const std::string&, bool, std::function<void(std::optional<FlutterError>)> result) override {
    ++calls["SetAutomaticDataCollectionEnabled"];
    result(std::nullopt);
  }
  void SetAutomaticResourceManagementEnabled(
      const std::string&, bool, std::function<void(std::optional<FlutterError>)> result) override {
    ++calls["SetAutomaticResourceManagementEnabled"];
    result(std::nullopt);
  }
  void Delete(const std::string&,
              std::function<void(std::optional<FlutterError>)> result) override {
    ++calls["Delete"];
    result(std::nullopt);
  }

  std::map<std::string, int> calls;
};

// Makes messages from a fixed seed. Only the raw output of std::mt19937 is used (its sequence
// is fixed by the standard, unlike the distributions), so every platform sees the same run.
class MessageMaker {
 public:
  // With `odd_names`, app names come mostly from a small pool (so that apps are asked for
  // again and again) and now and then hold a NUL byte or run to thousands of characters, and
  // an API key may hold a NUL byte.
  explicit MessageMaker(uint32_t seed, bool odd_names = false)
      : random_(seed), odd_names_(odd_names) {}

  uint32_t Below(uint32_t bound) { return static_cast<uint32_t>(random_() % bound); }
  bool OneIn(uint32_t n) { return Below(n) == 0; }

  std::string Text() {
    std::string text(Below(6), 'a');
    for (char& c : text) c = static_cast<char>('a' + Below(26));
    return text;
  }

  std::string Name() {
    if (!odd_names_) return Text();
    static const char* const kPool[] = {"a",     "b",   "alpha", "beta", "gamma",
                                        "delta", "app", "z",     "",     "__FIRAPP_DEFAULT"};
    switch (Below(20)) {
      case 0: {
        std::string name = Text();
        name.insert(Below(static_cast<uint32_t>(name.size()) + 1), 1, '\0');
        return name + Text();
      }
      case 1:
        return std::string(300 + Below(9700), static_cast<char>('a' + Below(26)));
      case 2:
      case 3:
      case 4:
        return Text();
      default:
        return kPool[Below(std::size(kPool))];
    }
  }

  CoreFirebaseOptions Options() {
    std::string api_key = Text();
    if (odd_names_ && OneIn(8)) {
      api_key.insert(Below(static_cast<uint32_t>(api_key.size()) + 1), 1, '\0');
    }
    CoreFirebaseOptions options(api_key, Text(), Text(), Text());
    if (OneIn(2)) options.set_database_url(Text());
    if (OneIn(3)) options.set_extra_option_13(Text());
    return options;
  }

  EncodableValue Value(int depth) {
    switch (Below(depth > 0 ? 13 : 9)) {
      case 0:
        return EncodableValue();
      case 1:
        return EncodableValue(OneIn(2));
      case 2:
        return EncodableValue(static_cast<int32_t>(random_()));
      case 3:
        return EncodableValue(static_cast<int64_t>(random_()) << 20);
      case 4:
        return EncodableValue(static_cast<double>(random_()) / 7.0);
      case 5:
        return EncodableValue(Text());
      case 6:
        return EncodableValue(Bytes(Below(5), 0xAB));
      case 7:
        return EncodableValue(std::vector<double>(Below(3), 1.5));
      case 8:
        return EncodableValue(CustomEncodableValue(Options()));
      case 9: {
        EncodableList list;
        for (uint32_t i = Below(5); i > 0; --i) list.push_back(Value(depth - 1));
        return EncodableValue(list);
      }
      case 10: {
        EncodableMap map;
        for (uint32_t i = Below(4); i > 0; --i) map[Value(depth - 1)] = Value(depth - 1);
        return EncodableValue(map);
      }
      case 11: {
        EncodableMap constants{{EncodableValue(Text()), Value(depth - 1)}};
        return EncodableValue(
            CustomEncodableValue(CoreInitializeResponse(Text(), Options(), constants)));
      }
      default:
        return EncodableValue(std::vector<int32_t>(Below(4), -1));
    }
  }

  // Arguments shaped for `channel`, with now and then a null or a value of the wrong kind.
  EncodableValue Arguments(size_t channel) {
    EncodableList args;
    switch (channel) {
      case 0:
        args = {EncodableValue(Name()), EncodableValue(CustomEncodableValue(Options()))};
        break;
      case 1:
      case 2:
        return Value(2);
      case 3:
      case 4:
        args = {EncodableValue(Name()), EncodableValue(OneIn(2))};
        break;
      default:
        args = {EncodableValue(Name())};
        break;
    }
    for (EncodableValue& arg : args) {
      if (OneIn(4)) arg = Value(2);
    }
    if (OneIn(6)) args.push_back(Value(1));
    if (OneIn(6)) args.pop_back();
    return EncodableValue(args);
  }

  Bytes Mutated(Bytes bytes) {
    static const uint8_t kInteresting[] = {0x00, 0x07, 0x0C, 0x0D, 0x81, 0x82, 0xFE, 0xFF};
    for (uint32_t edits = 1 + Below(4); edits > 0; --edits) {
      if (bytes.empty()) bytes.push_back(0x0C);
      auto size = static_cast<uint32_t>(bytes.size());
      uint32_t at = Below(size);
      auto position = bytes.begin() + static_cast<std::ptrdiff_t>(at);
      auto span = static_cast<std::ptrdiff_t>(Below(size - at));
      switch (Below(6)) {
        case 0:
          *position = static_cast<uint8_t>(random_());
          break;
        case 1:
          *position = kInteresting[Below(sizeof(kInteresting))];
          break;
        case 2:
          bytes.erase(position, bytes.end());
          break;
        case 3:
          bytes.insert(position, static_cast<uint8_t>(random_()));
          break;
        case 4: {
          Bytes copy(position, position + span);
          bytes.insert(position, copy.begin(), copy.end());
          break;
        }
        default:
          bytes.erase(position, position + span);
          break;
      }
    }
    return bytes;
  }

  Bytes Noise() {
    static const uint8_t kTypes[] = {0x00, 0x01, 0x03, 0x07, 0x0C, 0x0D, 0x81, 0x82};
    Bytes bytes(Below(24));
    for (uint8_t& byte : bytes) {
      byte = OneIn(2) ? kTypes[Below(sizeof(kTypes))] : static_cast<uint8_t>(Below(8));
    }
    return bytes;
  }

 private:
  std::mt19937 random_;
  bool odd_names_;
};

TEST(HostApiFuzzTest, EveryMessageIsAnsweredOnceAndNothingBreaks) {
  const flutter::StandardMessageCodec& codec = FirebaseCoreHostApi::ChannelCodec();
  AnsweringApi api;
  flutter::FlutterEngine engine(flutter::EngineProject(L"data"));
  testing_support::DartPeer peer(engine.engine());
  FirebaseCoreHostApi::BindChannels(engine.messenger(), &api);
  FirebaseAppHostApi::BindChannels(engine.messenger(), &api);

  MessageMaker maker(0x7A12E1);
  int empty_replies = 0;
  testing_support::StderrCapture stderr_text;
  for (int round = 0; round < 6000; ++round) {
    size_t channel = maker.Below(std::size(kChannels));
    Bytes message;
    switch (round % 3) {
      case 0:
        message = *codec.EncodeMessage(maker.Arguments(channel));
        break;
      case 1:
        message = maker.Mutated(*codec.EncodeMessage(maker.Arguments(channel)));
        break;
      default:
        message = maker.Noise();
        break;
    }
    auto pending = peer.Post(kChannels[channel], message);
    ASSERT_TRUE(pending->answered()) << "round " << round;
    ASSERT_EQ(pending->completions(), 1) << "round " << round;
    Bytes reply = pending->bytes();
    if (reply.empty()) {
      ++empty_replies;
      continue;
    }
    std::unique_ptr<EncodableValue> decoded = codec.DecodeMessage(reply);
    ASSERT_TRUE(decoded) << "round " << round;
    const auto* envelope = std::get_if<EncodableList>(decoded.get());
    ASSERT_NE(envelope, nullptr) << "round " << round;
    ASSERT_TRUE(envelope->size() == 1 || envelope->size() == 3) << "round " << round;
    if (envelope->size() == 3) {
      EXPECT_TRUE(std::holds_alternative<std::string>((*envelope)[0])) << "round " << round;
    }
  }

  // Empty replies come only from messages that do not decode, each with its line.
  std::vector<std::string> lines = stderr_text.Lines();
  EXPECT_EQ(static_cast<int>(lines.size()), empty_replies);
  for (const std::string& line : lines) {
    ASSERT_EQ(line.rfind("Unable to decode message on channel dev.flutter.pigeon.", 0), 0u) << line;
  }
  // The run reached every operation, and not only the error paths.
  EXPECT_GT(empty_replies, 0);
  for (const char* operation :
       {"InitializeApp", "InitializeCore", "OptionsFromResource",
        "SetAutomaticDataCollectionEnabled", "SetAutomaticResourceManagementEnabled", "Delete"}) {
    EXPECT_GT(api.calls[operation], 0) << operation;
  }
}

// The apps that the replies described, by name, with the options they were described with.
using Described = std::map<std::string, CoreFirebaseOptions>;

// Notes every app that a decoded reply envelope describes; fails on two descriptions of one
// name that differ.
void NoteDescribedApps(size_t channel, const EncodableList& envelope, Described* described) {
  if (envelope.size() != 1) return;
  std::vector<const CoreInitializeResponse*> responses;
  if (channel == 0) {
    responses.push_back(
        &std::any_cast<const CoreInitializeResponse&>(std::get<CustomEncodableValue>(envelope[0])));
  } else if (channel == 1) {
    for (const EncodableValue& element : std::get<EncodableList>(envelope[0])) {
      responses.push_back(
          &std::any_cast<const CoreInitializeResponse&>(std::get<CustomEncodableValue>(element)));
    }
  }
  for (const CoreInitializeResponse* response : responses) {
    auto inserted = described->emplace(response->name(), response->options());
    EXPECT_EQ(inserted.first->second, response->options()) << response->name().size();
  }
}

std::filesystem::path InMemoryFolder() {
  std::error_code error;
  return std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : "";
}

TEST(HostApiFuzzTest, RealPluginAnswersOnceAndDescribesOnlyRegisteredApps) {
  const flutter::StandardMessageCodec& codec = FirebaseCoreHostApi::ChannelCodec();
  // Heartbeat files go to a folder of the test's own, and no configuration file is found.
  testing_support::ScopedAppDataFolder app_data(InMemoryFolder());
  testing_support::TempDir working_folder;
  testing_support::ScopedCurrentDir in_working_folder(working_folder.path());
  testing_support::LogCapture log;
  firebase::DeleteLibraryRegistry();
  flutter::FlutterEngine engine(flutter::EngineProject(L"data"));
  testing_support::DartPeer peer(engine.engine());
  FirebaseCorePluginCApiRegisterWithRegistrar(
      engine.GetRegistrarForPlugin("FirebaseCorePluginCApi"));

  MessageMaker maker(0x5EED2A, true);
  Described described;
  std::map<size_t, int> successes;
  testing_support::StderrCapture stderr_text;
  for (int round = 0; round < 4000; ++round) {
    size_t channel = maker.Below(std::size(kChannels));
    Bytes message = round % 2 == 0 ? *codec.EncodeMessage(maker.Arguments(channel))
                                   : maker.Mutated(*codec.EncodeMessage(maker.Arguments(channel)));
    auto pending = peer.Post(kChannels[channel], message);
    ASSERT_TRUE(pending->answered()) << "round " << round;
    ASSERT_EQ(pending->completions(), 1) << "round " << round;
    Bytes reply = pending->bytes();
    if (reply.empty()) continue;
    std::unique_ptr<EncodableValue> decoded = codec.DecodeMessage(reply);
    ASSERT_TRUE(decoded) << "round " << round;
    const auto* envelope = std::get_if<EncodableList>(decoded.get());
    ASSERT_NE(envelope, nullptr) << "round " << round;
    ASSERT_TRUE(envelope->size() == 1 || envelope->size() == 3) << "round " << round;
    if (envelope->size() == 1) ++successes[channel];
    NoteDescribedApps(channel, *envelope, &described);
  }

  // Every app described is registered under that name, with the options it was described
  // with; and the registry holds nothing else.
  for (const auto& entry : described) {
    const firebase::App* app = firebase::FindApp(entry.first.c_str());
    ASSERT_NE(app, nullptr) << "an app of " << entry.first.size() << " characters";
    EXPECT_EQ(CoreOptionsFromAppOptions(app->options()), entry.second) << entry.first.size();
  }
  EXPECT_EQ(firebase::ListApps().size(), described.size());
  // Both kinds of answer came from initializeApp, and initializeCore answered too.
  EXPECT_GT(successes[0], 50);
  EXPECT_GT(successes[1], 50);
  EXPECT_TRUE(log.Has(firebase::kLogLevelError,
                      "App ID, API key, and Project ID must be specified in App options."));

  // Each app recorded today's heartbeat in its own file; destroying the apps lets the
  // recordings finish. Only names that make a file name on every system are looked at: Windows
  // refuses control characters, and no system takes thousands of characters (the app then
  // lives without its file, with a logged error).
  std::vector<std::string> names;
  for (const auto& entry : described) {
    const std::string& name = entry.first;
    if (name.size() <= 200 && std::all_of(name.begin(), name.end(), [](char c) {
          return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
        })) {
      names.push_back(name);
    }
  }
  EXPECT_GT(names.size(), 10u);
  firebase::DestroyAllApps();
  for (const std::string& name : names) {
    std::string file_name = firebase::HeartbeatStorage::FileNameForKey("." + name);
    std::ifstream in(app_data.path() / "firebase-heartbeat" / file_name, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    firebase::HeartbeatLog heartbeats = firebase::DecodeHeartbeatLog(bytes.data(), bytes.size());
    EXPECT_FALSE(heartbeats.last_logged_date.empty()) << file_name;
  }
  firebase::DeleteLibraryRegistry();
}

}  // namespace
}  // namespace firebase_core_windows

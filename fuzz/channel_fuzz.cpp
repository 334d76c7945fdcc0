// Whole channel messages from the Dart side: the first byte picks one of the Core plugin's six
// channels, the rest is the message. Every message must be answered exactly once, and a reply
// that is not empty must be a well-formed envelope.

#include <exception>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "platform/flutter/client_wrapper/flutter_engine.h"
#include "platform/flutter/client_wrapper/flutter_project.h"
#include "plugins/firebase_core/channel_names.h"
#include "plugins/firebase_core/firebase_app_host_api.h"
#include "plugins/firebase_core/firebase_core_host_api.h"
#include "testing/dart_peer.h"

namespace {

using firebase_core_windows::CoreFirebaseOptions;
using firebase_core_windows::CoreInitializeResponse;
using firebase_core_windows::ErrorOr;
using firebase_core_windows::FlutterError;
using flutter::EncodableList;
using flutter::EncodableMap;

// Answers every call at once, as the plugin does.
class AnsweringApi : public firebase_core_windows::FirebaseCoreHostApi,
                     public firebase_core_windows::FirebaseAppHostApi {
 public:
  void InitializeApp(const std::string& app_name, const CoreFirebaseOptions& request,
                     std::function<void(ErrorOr<CoreInitializeResponse>)> result) override {
    result(CoreInitializeResponse(app_name, request, EncodableMap{}));
  }
  void InitializeCore(std::function<void(ErrorOr<EncodableList>)> result) override {
    result(EncodableList{});
  }
  void OptionsFromResource(std::function<void(ErrorOr<CoreFirebaseOptions>)> result) override {
    result(FlutterError("unavailable", "no options resource"));
  }
  void SetAutomaticDataCollectionEnabled(
      const std::string&, bool, std::function<void(std::optional<FlutterError>)> result) override {
    result(std::nullopt);
  }
  void SetAutomaticResourceManagementEnabled(
      const std::string&, bool, std::function<void(std::optional<FlutterError>)> result) override {
    result(std::nullopt);
  }
  void Delete(const std::string&,
              std::function<void(std::optional<FlutterError>)> result) override {
    result(std::nullopt);
  }
};

struct Host {
  Host() : engine(flutter::EngineProject(L"data")), peer(engine.engine()) {
    firebase_core_windows::FirebaseCoreHostApi::BindChannels(engine.messenger(), &api);
    firebase_core_windows::FirebaseAppHostApi::BindChannels(engine.messenger(), &api);
  }
  AnsweringApi api;
  flutter::FlutterEngine engine;
  testing_support::DartPeer peer;
};

}  // namespace

TARVEL_FUZZ_TARGET(Channel) {
  // Made once and kept: an engine per input would measure the engine's start, not the path.
  static Host* host = new Host();
  if (size == 0) return 0;
  const char* channel =
      firebase_core_windows::channels::kAll[data[0] %
                                            std::size(firebase_core_windows::channels::kAll)];
  std::vector<uint8_t> message(data + 1, data + size);
  auto pending = host->peer.Post(channel, message);
  if (!pending->answered() || pending->completions() != 1) std::terminate();
  std::vector<uint8_t> reply = pending->bytes();
  if (reply.empty()) return 0;
  const flutter::StandardMessageCodec& codec =
      firebase_core_windows::FirebaseCoreHostApi::ChannelCodec();
  std::unique_ptr<flutter::EncodableValue> decoded = codec.DecodeMessage(reply);
  const auto* envelope = decoded ? std::get_if<EncodableList>(decoded.get()) : nullptr;
  if (envelope == nullptr || (envelope->size() != 1 && envelope->size() != 3)) std::terminate();
  return 0;
}

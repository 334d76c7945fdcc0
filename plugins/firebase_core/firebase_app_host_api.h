#ifndef PLUGINS_FIREBASE_CORE_FIREBASE_APP_HOST_API_H_
#define PLUGINS_FIREBASE_CORE_FIREBASE_APP_HOST_API_H_

// Errors: every message gets exactly one reply; exceptions become error envelopes.

#include <functional>
#include <optional>
#include <string>

#include "platform/flutter/client_wrapper/binary_messenger.h"
#include "platform/flutter/client_wrapper/standard_message_codec.h"
#include "plugins/firebase_core/flutter_error.h"

namespace firebase_core_windows {

// The per-app operations the Dart side asks of the host: two switches and deletion.
// Implemented by the plugin; `BindChannels` serves each operation on its channel.
//
// Each operation gets its result callback by value and must call it exactly once, on any
// thread, with no error for success; nothing is sent for a callback that is never called.
class FirebaseAppHostApi {
 public:
  FirebaseAppHostApi(const FirebaseAppHostApi&) = delete;
  FirebaseAppHostApi& operator=(const FirebaseAppHostApi&) = delete;
  virtual ~FirebaseAppHostApi() = default;

  virtual void SetAutomaticDataCollectionEnabled(
      const std::string& app_name, bool enabled,
      std::function<void(std::optional<FlutterError> reply)> result) = 0;
  virtual void SetAutomaticResourceManagementEnabled(
      const std::string& app_name, bool enabled,
      std::function<void(std::optional<FlutterError> reply)> result) = 0;
  virtual void Delete(const std::string& app_name,
                      std::function<void(std::optional<FlutterError> reply)> result) = 0;

  // The codec of every channel of the plugin: the standard codec with the plugin's records.
  static const flutter::StandardMessageCodec& ChannelCodec();

  // Serves the three operations of `api` on `messenger`, each on its channel name (followed by
  // "." and `channel_suffix` when that is not empty), replacing earlier handlers of those
  // names. With a null `api` the handlers of those names are removed. `api` is not owned and
  // must outlive the handlers: they stay until replaced, removed, or the messenger ends.
  static void BindChannels(flutter::BinaryMessenger* messenger, FirebaseAppHostApi* api);
  static void BindChannels(flutter::BinaryMessenger* messenger, FirebaseAppHostApi* api,
                           const std::string& channel_suffix);

 protected:
  FirebaseAppHostApi() = default;
};

}  // namespace firebase_core_windows

#endif  // PLUGINS_FIREBASE_CORE_FIREBASE_APP_HOST_API_H_

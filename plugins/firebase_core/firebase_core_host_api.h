#ifndef PLUGINS_FIREBASE_CORE_FIREBASE_CORE_HOST_API_H_
#define PLUGINS_FIREBASE_CORE_FIREBASE_CORE_HOST_API_H_

// Errors: every message gets exactly one reply; exceptions become error envelopes.

#include <functional>
#include <string>

#include "platform/flutter/client_wrapper/binary_messenger.h"
#include "platform/flutter/client_wrapper/encodable_value.h"
#include "platform/flutter/client_wrapper/standard_message_codec.h"
#include "plugins/firebase_core/core_firebase_options.h"
#include "plugins/firebase_core/core_initialize_response.h"
#include "plugins/firebase_core/error_or.h"

namespace firebase_core_windows {

// The app-level operations the Dart side asks of the host: create an app, list the apps, and
// options from a platform resource. Implemented by the plugin; `BindChannels` serves each
// operation on its channel.
//
// Each operation gets its result callback by value and must call it exactly once, on any
// thread; nothing is sent for a callback that is never called.
class FirebaseCoreHostApi {
 public:
  FirebaseCoreHostApi(const FirebaseCoreHostApi&) = delete;
  FirebaseCoreHostApi& operator=(const FirebaseCoreHostApi&) = delete;
  virtual ~FirebaseCoreHostApi() = default;

  virtual void InitializeApp(const std::string& app_name,
                             const CoreFirebaseOptions& initialize_app_request,
                             std::function<void(ErrorOr<CoreInitializeResponse> reply)> result) = 0;
  virtual void InitializeCore(
      std::function<void(ErrorOr<flutter::EncodableList> reply)> result) = 0;
  virtual void OptionsFromResource(
      std::function<void(ErrorOr<CoreFirebaseOptions> reply)> result) = 0;

  // The codec of every channel of the plugin: the standard codec with the plugin's records.
  static const flutter::StandardMessageCodec& ChannelCodec();

  // Serves the three operations of `api` on `messenger`, each on its channel name (followed by
  // "." and `channel_suffix` when that is not empty), replacing earlier handlers of those
  // names. With a null `api` the handlers of those names are removed. `api` is not owned and
  // must outlive the handlers: they stay until replaced, removed, or the messenger ends.
  static void BindChannels(flutter::BinaryMessenger* messenger, FirebaseCoreHostApi* api);
  static void BindChannels(flutter::BinaryMessenger* messenger, FirebaseCoreHostApi* api,
                           const std::string& channel_suffix);

 protected:
  FirebaseCoreHostApi() = default;
};

}  // namespace firebase_core_windows

#endif  // PLUGINS_FIREBASE_CORE_FIREBASE_CORE_HOST_API_H_

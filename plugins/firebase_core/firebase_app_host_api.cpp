/*
 * Serves the three per-app operations on their channels. BindChannels pairs each channel name with
 * a handler; the handler unpacks the argument list, app name first, and calls the matching virtual
 * method of `api` with a callback from ReplyWith. That callback turns the operation's outcome into
 * the reply, while unusable arguments are answered before the operation is reached.
 */
#include "plugins/firebase_core/firebase_app_host_api.h"

#include <variant>

#include "platform/flutter/client_wrapper/basic_message_channel.h"
#include "plugins/firebase_core/channel_names.h"
#include "plugins/firebase_core/host_api_support.h"

namespace firebase_core_windows {
namespace {

using flutter::EncodableList;
using flutter::EncodableValue;
using flutter::MessageReply;

using Switch = void (FirebaseAppHostApi::*)(const std::string&, bool,
                                            std::function<void(std::optional<FlutterError>)>);

// The result callback of every operation here: success carries no value.
std::function<void(std::optional<FlutterError>)> ReplyWith(const MessageReply<>& reply) {
  // A copy of its own, see ResultReply.
  return [reply = MessageReply<>(reply)](std::optional<FlutterError> error) {
    // An empty optional means success, which is sent as an envelope around a null value.
    if (error) {
      reply(ErrorReply(*error));
      return;
    }
    reply(SuccessReply(EncodableValue()));
  };
}

// Both switches: (app name, enabled).
void HandleSwitch(FirebaseAppHostApi* api, Switch operation, const EncodableValue& message,
                  const MessageReply<>& reply) {
  // std::get and at() throw on a message of another shape, so the unpacking has to stay inside the
  // body passed to AnswerExceptions.
  AnswerExceptions(reply, [&] {
    const auto& args = std::get<EncodableList>(message);
    const std::string* app_name = AppNameArgument(args, reply);
    // Returns without replying, because AppNameArgument has been given `reply` to answer a bad
    // name itself; a reply here would be a second one.
    if (app_name == nullptr) return;
    // at() is bounds-checked: a list holding just the name raises std::out_of_range.
    const EncodableValue& encodable_enabled = args.at(1);
    // Null gets its own message here, whereas a value of another type, such as a number, makes the
    // std::get below throw.
    if (AnswerNullArgument(encodable_enabled, "enabled_arg unexpectedly null.", reply)) return;
    bool enabled = std::get<bool>(encodable_enabled);
    (api->*operation)(*app_name, enabled, ReplyWith(reply));
  });
}

void HandleDelete(FirebaseAppHostApi* api, const EncodableValue& message,
                  const MessageReply<>& reply) {
  AnswerExceptions(reply, [&] {
    const std::string* app_name = AppNameArgument(std::get<EncodableList>(message), reply);
    if (app_name == nullptr) return;
    // The callback owns a copy of the reply, so the operation may finish after this handler has
    // returned.
    api->Delete(*app_name, ReplyWith(reply));
  });
}

}  // namespace

const flutter::StandardMessageCodec& FirebaseAppHostApi::ChannelCodec() { return PluginCodec(); }

void FirebaseAppHostApi::BindChannels(flutter::BinaryMessenger* messenger,
                                      FirebaseAppHostApi* api) {
  // An empty suffix leaves the channel names as they are.
  BindChannels(messenger, api, "");
}

void FirebaseAppHostApi::BindChannels(flutter::BinaryMessenger* messenger, FirebaseAppHostApi* api,
                                      const std::string& channel_suffix) {
  // The handlers are built even for a null `api`; the `api == nullptr` argument is what asks for
  // removal instead, so they never run with a null pointer.
  BindChannelHandlers(
      messenger, ChannelCodec(), channel_suffix, api == nullptr,
      {
          {channels::kSetAutomaticDataCollectionEnabled,
           [api](const EncodableValue& message, const MessageReply<>& reply) {
             // Calling through a pointer to a virtual member still dispatches on the object, so
             // the implementation's override runs although the base class is named here.
             HandleSwitch(api, &FirebaseAppHostApi::SetAutomaticDataCollectionEnabled, message,
                          reply);
           }},
          {channels::kSetAutomaticResourceManagementEnabled,
           [api](const EncodableValue& message, const MessageReply<>& reply) {
             HandleSwitch(api, &FirebaseAppHostApi::SetAutomaticResourceManagementEnabled, message,
                          reply);
           }},
          {channels::kDelete,
           [api](const EncodableValue& message, const MessageReply<>& reply) {
             HandleDelete(api, message, reply);
           }},
      });
}

}  // namespace firebase_core_windows

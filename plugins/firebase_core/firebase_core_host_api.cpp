/*
 * Unpacks the three app-level messages and passes them to a FirebaseCoreHostApi, whose results
 * travel back as replies. BindChannels gives each channel name a lambda that holds the plain `api`
 * pointer and calls the matching handler. The handler reads its arguments, if it takes them, and
 * hands the implementation a ResultReply made from the message's reply. Unpacking and call both
 * run inside AnswerExceptions, so a failed cast becomes an answer and does not reach the
 * messenger.
 */
#include "plugins/firebase_core/firebase_core_host_api.h"

#include <any>
#include <utility>
#include <variant>

#include "platform/flutter/client_wrapper/basic_message_channel.h"
#include "plugins/firebase_core/channel_names.h"
#include "plugins/firebase_core/host_api_support.h"

namespace firebase_core_windows {
namespace {

using flutter::CustomEncodableValue;
using flutter::EncodableList;
using flutter::EncodableValue;
using flutter::MessageReply;

void HandleInitializeApp(FirebaseCoreHostApi* api, const EncodableValue& message,
                         const MessageReply<>& reply) {
  AnswerExceptions(reply, [&] {
    const auto& args = std::get<EncodableList>(message);
    const std::string* app_name = AppNameArgument(args, reply);
    // AppNameArgument holds the reply and has dealt with the bad name; answering here too would
    // break the one-reply rule.
    if (app_name == nullptr) return;
    // at() throws when the list holds a name and nothing else, where [] would read past the end.
    const EncodableValue& encodable_request = args.at(1);
    if (AnswerNullArgument(encodable_request, "initialize_app_request_arg unexpectedly null.",
                           reply)) {
      return;
    }
    // std::get throws when the value is not a custom one, any_cast when it holds another record,
    // such as a CoreInitializeResponse. The reference points into `message`, so an implementation
    // that answers later must copy what it needs.
    const auto& request = std::any_cast<const CoreFirebaseOptions&>(
        std::get<CustomEncodableValue>(encodable_request));
    api->InitializeApp(*app_name, request, ResultReply<CoreInitializeResponse>(reply));
  });
}

void HandleInitializeCore(FirebaseCoreHostApi* api, const MessageReply<>& reply) {
  AnswerExceptions(reply, [&] { api->InitializeCore(ResultReply<EncodableList>(reply)); });
}

void HandleOptionsFromResource(FirebaseCoreHostApi* api, const MessageReply<>& reply) {
  AnswerExceptions(reply,
                   [&] { api->OptionsFromResource(ResultReply<CoreFirebaseOptions>(reply)); });
}

}  // namespace

const flutter::StandardMessageCodec& FirebaseCoreHostApi::ChannelCodec() { return PluginCodec(); }

void FirebaseCoreHostApi::BindChannels(flutter::BinaryMessenger* messenger,
                                       FirebaseCoreHostApi* api) {
  BindChannels(messenger, api, "");
}

void FirebaseCoreHostApi::BindChannels(flutter::BinaryMessenger* messenger,
                                       FirebaseCoreHostApi* api,
                                       const std::string& channel_suffix) {
  // The null test asks for removal, so lambdas that captured a null `api` do not come to serve
  // messages.
  BindChannelHandlers(
      messenger, ChannelCodec(), channel_suffix, api == nullptr,
      {
          {channels::kInitializeApp,
           [api](const EncodableValue& message, const MessageReply<>& reply) {
             HandleInitializeApp(api, message, reply);
           }},
          // These two take no arguments: whatever the message holds is not looked at.
          {channels::kInitializeCore,
           [api](const EncodableValue&, const MessageReply<>& reply) {
             HandleInitializeCore(api, reply);
           }},
          {channels::kOptionsFromResource,
           [api](const EncodableValue&, const MessageReply<>& reply) {
             HandleOptionsFromResource(api, reply);
           }},
      });
}

}  // namespace firebase_core_windows

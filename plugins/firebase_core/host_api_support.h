#ifndef PLUGINS_FIREBASE_CORE_HOST_API_SUPPORT_H_
#define PLUGINS_FIREBASE_CORE_HOST_API_SUPPORT_H_

// Errors: every message gets exactly one reply; exceptions become error envelopes.

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/flutter/client_wrapper/basic_message_channel.h"
#include "platform/flutter/client_wrapper/binary_messenger.h"
#include "platform/flutter/client_wrapper/encodable_value.h"
#include "platform/flutter/client_wrapper/standard_message_codec.h"
#include "plugins/firebase_core/error_or.h"
#include "plugins/firebase_core/flutter_error.h"

namespace firebase_core_windows {

// What the channel bindings of both host APIs share: channel names and reply envelopes.
// Every reply is a list: one element (the result, null when there is none) on success, three
// on error.

// The codec of every channel of the plugin: the standard codec bound to the shared
// PigeonInternalCodecSerializer.
const flutter::StandardMessageCodec& PluginCodec();

// [code, message, details] of an error that an operation reported.
flutter::EncodableValue ErrorReply(const FlutterError& error);

// [text, "Error", null] for an error the binding found itself: a missing argument, or an
// exception's message.
flutter::EncodableValue ErrorReply(std::string_view error_message);

// [result].
flutter::EncodableValue SuccessReply(flutter::EncodableValue result);

// Answers a null `argument` with the bare-text envelope of `null_text`; returns whether it did.
bool AnswerNullArgument(const flutter::EncodableValue& argument, std::string_view null_text,
                        const flutter::MessageReply<>& reply);

// The first argument of an operation on one app, its name: null after answering a null name
// through `reply`. An empty list, or a name that is not text, throws for `AnswerExceptions`.
const std::string* AppNameArgument(const flutter::EncodableList& args,
                                   const flutter::MessageReply<>& reply);

// The success value of a result: a record travels as a custom value (moved once, straight
// into it), a list as itself.
template <typename T>
flutter::EncodableValue ResultValue(T&& result) {
  using Result = std::decay_t<T>;
  if constexpr (std::is_same_v<Result, flutter::EncodableList>) {
    return flutter::EncodableValue(std::forward<T>(result));
  } else {
    return flutter::EncodableValue(std::in_place_type<flutter::CustomEncodableValue>,
                                   std::in_place_type<Result>, std::forward<T>(result));
  }
}

// The result callback of an operation with a value: the error envelope, or [value].
template <typename T>
std::function<void(ErrorOr<T>)> ResultReply(const flutter::MessageReply<>& reply) {
  // A copy of its own (a plain capture would copy `reply` as const, and then once more where
  // a move would do); the result is taken by reference, so the call hands it on unmoved.
  return [reply = flutter::MessageReply<>(reply)](ErrorOr<T>&& output) {
    if (output.holds_error()) {
      reply(ErrorReply(output.error()));
      return;
    }
    reply(SuccessReply(ResultValue(output.MoveValueOut())));
  };
}

// Runs a handler's `body`. A standard exception that escapes it (a message of the wrong
// shape, an argument of the wrong kind, or anything the operation raises before it returns) is
// answered through `reply` with the bare-text envelope of the exception's message.
template <typename Body>
void AnswerExceptions(const flutter::MessageReply<>& reply, Body&& body) {
  try {
    body();
  } catch (const std::exception& exception) {
    reply(ErrorReply(exception.what()));
  }
}

// `channel`, followed by "." and `suffix` when the suffix is not empty.
std::string ChannelName(std::string_view channel, const std::string& suffix);

// One operation of a host API: the channel it is served on and what answers its messages.
struct ChannelBinding {
  const char* channel;
  flutter::MessageHandler<flutter::EncodableValue> handler;
};

// Serves each binding on `messenger` under its channel name (with `suffix`, see ChannelName)
// and `codec`, replacing earlier handlers of those names; with `clear`, removes the handlers
// of those names instead.
void BindChannelHandlers(flutter::BinaryMessenger* messenger,
                         const flutter::StandardMessageCodec& codec, const std::string& suffix,
                         bool clear, const std::vector<ChannelBinding>& bindings);

}  // namespace firebase_core_windows

#endif  // PLUGINS_FIREBASE_CORE_HOST_API_SUPPORT_H_

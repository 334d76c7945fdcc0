/*
 * Builds the reply envelopes and channel names that the host API bindings share, and installs or
 * removes their handlers on a messenger. The argument helpers either hand a value back or send the
 * error reply themselves, so their return value tells the handler whether it still owes an answer.
 */
#include "plugins/firebase_core/host_api_support.h"

#include <utility>
#include <variant>

#include "plugins/firebase_core/pigeon_internal_codec_serializer.h"

namespace firebase_core_windows {

const flutter::StandardMessageCodec& PluginCodec() {
  // Looked up once: a serializer's codec never changes, and channels ask for it per message.
  static const flutter::StandardMessageCodec& codec =
      flutter::StandardMessageCodec::GetInstance(&PigeonInternalCodecSerializer::SharedInstance());
  return codec;
}

flutter::EncodableValue ErrorReply(const FlutterError& error) {
  return flutter::EncodableValue(flutter::EncodableList{flutter::EncodableValue(error.code()),
                                                        flutter::EncodableValue(error.message()),
                                                        error.details()});
}

// The text is copied into a string, so the envelope does not depend on the viewed characters, such
// as an exception's message, staying alive.
flutter::EncodableValue ErrorReply(std::string_view error_message) {
  return flutter::EncodableValue(
      flutter::EncodableList{flutter::EncodableValue(std::string(error_message)),
                             flutter::EncodableValue("Error"), flutter::EncodableValue()});
}

flutter::EncodableValue SuccessReply(flutter::EncodableValue result) {
  flutter::EncodableList list;
  // Moved in with push_back because a braced list would copy the result: initializer-list elements
  // are const.
  list.push_back(std::move(result));
  return flutter::EncodableValue(std::move(list));
}

bool AnswerNullArgument(const flutter::EncodableValue& argument, std::string_view null_text,
                        const flutter::MessageReply<>& reply) {
  // On false nothing has been sent and the caller must still reply; on true it must return without
  // replying again.
  if (!argument.IsNull()) return false;
  reply(ErrorReply(null_text));
  return true;
}

const std::string* AppNameArgument(const flutter::EncodableList& args,
                                   const flutter::MessageReply<>& reply) {
  const flutter::EncodableValue& encodable_app_name = args.at(0);
  if (AnswerNullArgument(encodable_app_name, "app_name_arg unexpectedly null.", reply)) {
    return nullptr;
  }
  // Points into `args`, so it is valid only while that list lives unchanged.
  return &std::get<std::string>(encodable_app_name);
}

std::string ChannelName(std::string_view channel, const std::string& suffix) {
  std::string name(channel);
  // With suffix "x", channel "a.b" becomes "a.b.x"; an empty suffix adds no trailing dot.
  if (!suffix.empty()) name += "." + suffix;
  return name;
}

void BindChannelHandlers(flutter::BinaryMessenger* messenger,
                         const flutter::StandardMessageCodec& codec, const std::string& suffix,
                         bool clear, const std::vector<ChannelBinding>& bindings) {
  for (const ChannelBinding& binding : bindings) {
    // The channel object is only a temporary means of registering: the messenger keeps the handler
    // after it is gone. The codec is held by address, so it must outlive the handlers.
    flutter::BasicMessageChannel<> channel(messenger, ChannelName(binding.channel, suffix), &codec);
    channel.SetMessageHandler(clear ? nullptr : binding.handler);
  }
}

}  // namespace firebase_core_windows

// Channel message bytes through the plugin's codec (the standard codec with the Core plugin's
// records): whatever decodes must encode again and decode to an equal value. The same bytes
// through the standard codec, which reads texts and numbers in place, and through an extension
// that adds nothing, which reads everything through the virtual call: the same value or none.

#include <exception>
#include <memory>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "platform/flutter/client_wrapper/encodable_value.h"
#include "platform/flutter/client_wrapper/standard_codec_serializer.h"
#include "platform/flutter/client_wrapper/standard_message_codec.h"
#include "plugins/firebase_core/firebase_core_host_api.h"

namespace {

class ExtensionOfNothing : public flutter::StandardCodecSerializer {};

void CheckStandardReadsAsAnExtensionDoes(const uint8_t* data, size_t size) {
  static const ExtensionOfNothing extension;
  std::unique_ptr<flutter::EncodableValue> standard =
      flutter::StandardMessageCodec::GetInstance().DecodeMessage(data, size);
  std::unique_ptr<flutter::EncodableValue> extended =
      flutter::StandardMessageCodec::GetInstance(&extension).DecodeMessage(data, size);
  if ((standard == nullptr) != (extended == nullptr)) std::terminate();
  if (standard != nullptr && !(*standard == *extended)) std::terminate();
}

}  // namespace

TARVEL_FUZZ_TARGET(Codec) {
  CheckStandardReadsAsAnExtensionDoes(data, size);
  const flutter::StandardMessageCodec& codec =
      firebase_core_windows::FirebaseCoreHostApi::ChannelCodec();
  std::unique_ptr<flutter::EncodableValue> decoded;
  try {
    decoded = codec.DecodeMessage(data, size);
  } catch (const std::exception&) {
    // A malformed record body raises by design; the messenger turns it into an empty reply.
    return 0;
  }
  if (decoded == nullptr) return 0;
  std::unique_ptr<std::vector<uint8_t>> encoded = codec.EncodeMessage(*decoded);
  std::unique_ptr<flutter::EncodableValue> again = codec.DecodeMessage(*encoded);
  if (again == nullptr || !(*again == *decoded)) std::terminate();
  return 0;
}

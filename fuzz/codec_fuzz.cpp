// Channel message bytes through the plugin's codec (the standard codec with the Core plugin's
// records): whatever decodes must encode again and decode to an equal value.

#include <exception>
#include <memory>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "platform/flutter/client_wrapper/encodable_value.h"
#include "plugins/firebase_core/firebase_core_host_api.h"

TARVEL_FUZZ_TARGET(Codec) {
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

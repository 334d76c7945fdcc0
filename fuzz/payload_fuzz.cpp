// Heartbeat payload text: base64 in either alphabet around a gzip member. Nothing may crash,
// read out of bounds or decompress beyond the decoder's limit; a payload we make from the
// same bytes must decode again, to JSON text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "firebase/encodings/variant_conversions.h"
#include "firebase/heartbeat/heartbeat_controller.h"
#include "fuzz/fuzz_target.h"

TARVEL_FUZZ_TARGET(Payload) {
  using firebase::HeartbeatController;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string decoded = HeartbeatController::DecodePayload(text);
  if (decoded.size() > HeartbeatController::kMaxDecodedPayloadSize) std::abort();

  // The input's lines as one agent and its dates.
  firebase::HeartbeatLog log;
  const size_t end = text.find('\n');
  std::vector<std::string>& dates = log.heartbeats[text.substr(0, end)];
  for (size_t start = end; start != std::string::npos && start < text.size();) {
    const size_t next = text.find('\n', start + 1);
    dates.push_back(text.substr(start + 1, next - start - 1));
    start = next;
  }
  const std::string payload = HeartbeatController::EncodePayload(log);
  if (payload.size() > HeartbeatController::kMaxPayloadLength) std::abort();
  if (payload.empty()) return 0;
  // Whatever bytes the agent and dates hold, the payload carries JSON text.
  const std::string json = HeartbeatController::DecodePayload(payload);
  if (json.empty() || firebase::ParseJsonText(json.c_str()).is_null()) std::abort();
  return 0;
}

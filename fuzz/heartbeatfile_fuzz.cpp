// Heartbeat file bytes, as `HeartbeatStorage::Load` reads them: whatever the verifier accepts
// decodes to a record that saves and loads back unchanged and takes no more than
// `kMaxDecodedSize`, and what it refuses is told apart from an empty history (such a file is
// kept aside, not written over); nothing else may crash or read out of bounds.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "firebase/heartbeat/heartbeat_log.h"
#include "fuzz/fuzz_target.h"

TARVEL_FUZZ_TARGET(HeartbeatFile) {
  const firebase::HeartbeatLog log = firebase::DecodeHeartbeatLog(data, size);
  firebase::HeartbeatLog verified;
  verified.last_logged_date = "untouched";
  if (firebase::DecodeHeartbeatLog(data, size, &verified)) {
    if (verified != log) std::abort();
  } else if (log != firebase::HeartbeatLog() || verified.last_logged_date != "untouched") {
    std::abort();
  }
  size_t decoded_size = log.last_logged_date.size() + firebase::kDecodedStringOverhead;
  for (const auto& [agent, dates] : log.heartbeats) {
    decoded_size += agent.size() + firebase::kDecodedStringOverhead;
    for (const std::string& date : dates) {
      decoded_size += date.size() + firebase::kDecodedStringOverhead;
    }
  }
  if (decoded_size > firebase::kMaxDecodedSize) std::abort();
  const std::vector<uint8_t> saved = firebase::EncodeHeartbeatLog(log);
  firebase::HeartbeatLog again;
  if (!firebase::DecodeHeartbeatLog(saved.data(), saved.size(), &again) || again != log) {
    std::abort();
  }
  return 0;
}

// Heartbeat file bytes, as `HeartbeatStorage::Load` reads them: whatever the verifier accepts
// decodes to a record that saves and loads back unchanged; nothing else may crash or read out
// of bounds.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "firebase/app/heartbeat/heartbeat_log.h"
#include "fuzz/fuzz_target.h"

TARVEL_FUZZ_TARGET(HeartbeatFile) {
  const firebase::HeartbeatLog log = firebase::DecodeHeartbeatLog(data, size);
  const std::vector<uint8_t> saved = firebase::EncodeHeartbeatLog(log);
  if (firebase::DecodeHeartbeatLog(saved.data(), saved.size()) != log) std::abort();
  return 0;
}

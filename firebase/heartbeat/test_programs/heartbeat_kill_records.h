#ifndef FIREBASE_HEARTBEAT_TEST_PROGRAMS_HEARTBEAT_KILL_RECORDS_H_
#define FIREBASE_HEARTBEAT_TEST_PROGRAMS_HEARTBEAT_KILL_RECORDS_H_

#include <string>

#include "firebase/heartbeat/heartbeat_log.h"

namespace firebase {

// The two records that the kill test's child saves in turn: different enough in size and
// content that any mix or cut of the two shows.
inline HeartbeatLog KillTestRecord(int which) {
  HeartbeatLog log;
  if (which == 0) {
    log.last_logged_date = "2024-03-31";
    for (int day = 2; day <= 31; ++day) {
      log.heartbeats["fire-cpp/13.11.0 zezivad-ovev-irid/4.1.0"].push_back(
          "2024-03-" + std::string(day < 10 ? "0" : "") + std::to_string(day));
    }
  } else {
    log.last_logged_date = "2024-04-01";
    for (int agent = 0; agent < 12; ++agent) {
      log.heartbeats["agent-" + std::to_string(agent) + "/" + std::string(200, 'v')] = {
          "2024-03-30", "2024-03-31", "2024-04-01"};
    }
  }
  return log;
}

}  // namespace firebase

#endif  // FIREBASE_HEARTBEAT_TEST_PROGRAMS_HEARTBEAT_KILL_RECORDS_H_

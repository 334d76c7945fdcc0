#ifndef FIREBASE_APP_HEARTBEAT_HEARTBEAT_CONTROLLER_H_
#define FIREBASE_APP_HEARTBEAT_HEARTBEAT_CONTROLLER_H_

// Errors: nothing throws for a failed file operation; the storage logs it and the recording
// gives up until the next one.

#include <cstdint>
#include <string>

#include "firebase/app/heartbeat/date_provider.h"
#include "firebase/app/heartbeat/heartbeat_storage.h"
#include "firebase/app/logger.h"
#include "firebase/support/scheduler.h"

namespace firebase {

// Records, at most once per UTC day, that the app ran with the runtime's current user agent,
// keeping up to `kMaxDatesPerAgent` dates per user agent in the app's heartbeat file.
//
// Each app owns one (through a shared pointer). All file work runs as tasks on the
// controller's own scheduler, one at a time and off the caller's thread; `RecordHeartbeat`
// may be called from any thread and returns at once. Destruction waits for a running task and
// for the tasks already due, and drops later ones.
class HeartbeatController {
 public:
  static constexpr size_t kMaxDatesPerAgent = 30;

  // `logger` and `date_provider` are the app's and must outlive the controller.
  HeartbeatController(const std::string& storage_key, const LoggerBase& logger,
                      const DateProvider& date_provider);
  ~HeartbeatController();

  HeartbeatController(const HeartbeatController&) = delete;
  HeartbeatController& operator=(const HeartbeatController&) = delete;

  // Schedules the day's recording and returns without waiting for it.
  void RecordHeartbeat();

 private:
  friend class HeartbeatControllerTestPeer;

  // The recording task; runs on the worker only.
  void RecordHeartbeatTask();

  HeartbeatStorage storage_;
  Scheduler scheduler_;
  const DateProvider* date_provider_;
  // Throttle times (seconds since 1970) of the hand-out operations, read and written on
  // their callers' thread.
  [[maybe_unused]] int64_t last_payload_time_ = 0;
  [[maybe_unused]] int64_t last_today_time_ = 0;
  // The dates below are touched by tasks on the worker only. `last_logged_date_` caches the
  // newest date known to be in the file; the other two belong to the hand-outs.
  std::string last_logged_date_;
  std::string last_flushed_date_;
  std::string last_today_flushed_date_;
};

}  // namespace firebase

#endif  // FIREBASE_APP_HEARTBEAT_HEARTBEAT_CONTROLLER_H_

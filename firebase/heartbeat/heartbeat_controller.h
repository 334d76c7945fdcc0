#ifndef FIREBASE_HEARTBEAT_HEARTBEAT_CONTROLLER_H_
#define FIREBASE_HEARTBEAT_HEARTBEAT_CONTROLLER_H_

// Errors: nothing throws for a failed file operation; the storage logs it and the recording
// gives up until the next one. A hand-out that has nothing to give, is throttled, fails or
// takes too long returns an empty string.

#include <cstdint>
#include <functional>
#include <string>

#include "firebase/core/logger.h"
#include "firebase/heartbeat/date_provider.h"
#include "firebase/heartbeat/heartbeat_storage.h"
#include "firebase/support/scheduler.h"

namespace firebase {

// Records, at most once per UTC day, that the app ran with the runtime's current user agent,
// keeping up to `kMaxDatesPerAgent` dates per user agent in the app's heartbeat file, and
// hands the stored heartbeats out again: all of them at once as a compact payload for a
// request header (resetting the file), or today's user agent alone.
//
// Each app owns one (through a shared pointer). All file work runs as tasks on the
// controller's own scheduler, one at a time and off the caller's thread; `RecordHeartbeat`
// may be called from any thread and returns at once. Each hand-out is to be called from one
// thread at a time; it blocks for about `kHandOutWaitMilliseconds` at most, unless its task has
// begun to take what it hands out by then: the call then waits for the file to be written, so
// that what a hand-out has taken from the file is never lost. A hand-out that gave up has
// changed nothing, and its task will not. Destruction waits for a running task and for the
// tasks already due, and drops later ones; their waits for another process's lock all end
// within one `HeartbeatStorage::kLockWaitMilliseconds` of the start of the destruction.
//
// A stored last date more than a day after today can only come from a clock that was wrong
// when it was stored; it is logged once and today is recorded. A date up to a day ahead (a
// clock moved back a little) still holds the recording back. A user agent's dates stay
// unique and oldest first; such clock errors never make a user agent recent when a save has
// to leave some out (the one being recorded stays), are the first to go when an agent has
// more than `kMaxDatesPerAgent`, and are not handed out.
class HeartbeatController {
 public:
  static constexpr size_t kMaxDatesPerAgent = 30;
  // A hand-out called again sooner than this after the previous one gives nothing.
  static constexpr double kHandOutIntervalSeconds = 30.0;
  // How long a hand-out waits for its task.
  static constexpr int kHandOutWaitMilliseconds = 300;
  // Longer payloads are not handed out.
  static constexpr size_t kMaxPayloadLength = 1024;
  static constexpr char kPayloadVersion[] = "2";
  // What `DecodePayload` decompresses at most; far above any payload we hand out.
  static constexpr size_t kMaxDecodedPayloadSize = 1 << 20;

  // Seconds since 1970; the hand-outs' throttle clock.
  using SecondsClock = std::function<int64_t()>;

  // `logger` and `date_provider` are the app's and must outlive the controller.
  HeartbeatController(const std::string& storage_key, const LoggerBase& logger,
                      const DateProvider& date_provider);
  ~HeartbeatController();

  HeartbeatController(const HeartbeatController&) = delete;
  HeartbeatController& operator=(const HeartbeatController&) = delete;

  // Schedules the day's recording and returns without waiting for it.
  void RecordHeartbeat();

  // Every stored heartbeat as an encoded payload (see `EncodePayload`; each date once, none
  // more than a day after today), after which the file keeps its last logged date and no
  // heartbeats. Empty when the file holds none, was already
  // handed out today, cannot be read or reset, or the payload would be too long (the file is
  // reset all the same).
  std::string TakeStoredHeartbeatsPayload();

  // The user agent that has a heartbeat for today, whose date for today is then removed from
  // the file; empty when there is none or it was handed out (or the payload taken) today.
  std::string TakeTodaysUserAgent();

  // The payload of `log`: its heartbeats as compact JSON
  // {"heartbeats":[{"agent":...,"dates":[...]},...],"version":"2"}, gzipped, in web-safe
  // base64 without padding. Empty when compression fails or the text is longer than
  // `kMaxPayloadLength`.
  static std::string EncodePayload(const HeartbeatLog& log);

  // The JSON text of a payload (base64 in either alphabet, then gzip); empty when `payload`
  // is not one or its text would exceed `kMaxDecodedPayloadSize`.
  static std::string DecodePayload(const std::string& payload);

 private:
  friend class HeartbeatControllerTestPeer;

  // Schedules `task` with a fresh result and waits for it as a hand-out does; empty when the
  // call comes too soon after the previous one at `*last_time`, or the task is late.
  struct HandOutState;
  std::string HandOut(int64_t* last_time, std::function<void(HandOutState*)> task);

  // The tasks; run on the worker only.
  void RecordHeartbeatTask();
  void PayloadTask(HandOutState* hand_out);
  void TodaysUserAgentTask(HandOutState* hand_out);
  // Logs, once per controller, a stored date beyond tomorrow.
  void ReportClockError(const std::string& stored_date, const std::string& today);

  HeartbeatStorage storage_;
  const LoggerBase* logger_;
  Scheduler scheduler_;
  const DateProvider* date_provider_;
  SecondsClock clock_;
  // Throttle times (seconds since 1970) of the hand-out operations, read and written on
  // their callers' thread.
  int64_t last_payload_time_ = 0;
  int64_t last_today_time_ = 0;
  // The dates below are touched by tasks on the worker only. `last_logged_date_` caches the
  // newest date known to be in the file; the other two belong to the hand-outs.
  std::string last_logged_date_;
  std::string last_flushed_date_;
  std::string last_today_flushed_date_;
  bool clock_error_reported_ = false;
};

}  // namespace firebase

#endif  // FIREBASE_HEARTBEAT_HEARTBEAT_CONTROLLER_H_

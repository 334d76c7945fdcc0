#ifndef FIREBASE_HEARTBEAT_HEARTBEAT_CONTROLLER_TEST_PEER_H_
#define FIREBASE_HEARTBEAT_HEARTBEAT_CONTROLLER_TEST_PEER_H_

// What the controller lets its tests and their helper programs do to it: wait on its own
// scheduler, hold its worker, set its throttle clock. For tests only; nothing here throws.

#include <memory>
#include <utility>

#include "firebase/heartbeat/heartbeat_controller.h"
#include "firebase/support/semaphore.h"

namespace firebase {

class HeartbeatControllerTestPeer {
 public:
  // Waits until the tasks scheduled so far have run: a marker scheduled after them runs after
  // them. False when that takes longer than `timeout_ms`.
  static bool WaitForTasks(HeartbeatController& controller, int timeout_ms = 20000) {
    auto done = std::make_shared<Semaphore>(0);
    controller.scheduler_.Schedule([done] { done->Post(); });
    return done->TimedWait(timeout_ms);
  }
  static void SetClock(HeartbeatController& controller, HeartbeatController::SecondsClock clock) {
    controller.clock_ = std::move(clock);
  }
  // Keeps the worker busy until the returned semaphore is posted.
  static std::shared_ptr<Semaphore> BlockWorker(HeartbeatController& controller) {
    auto gate = std::make_shared<Semaphore>(0);
    controller.scheduler_.Schedule([gate] { static_cast<void>(gate->TimedWait(20000)); });
    return gate;
  }
};

}  // namespace firebase

#endif  // FIREBASE_HEARTBEAT_HEARTBEAT_CONTROLLER_TEST_PEER_H_

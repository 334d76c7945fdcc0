#ifndef FIREBASE_CORE_CALLBACK_H_
#define FIREBASE_CORE_CALLBACK_H_

// Errors: nothing here throws for a reportable condition: failures return null, false or empty
// text and write a log line; internal checks log at the Assert level.

#include <memory>

// Callback and CallbackStdFunction live in firebase/support, where the scheduler runs them.
#include "firebase/support/callback.h"
#include "firebase/support/semaphore.h"

namespace firebase {

// Wraps a callback for a caller that waits until it is done: destroying the wrapper, after it
// ran or when it is discarded unrun, posts the waiter's semaphore, so the waiter never waits
// for work that will not come.
class BlockingCallback : public Callback {
 public:
  // The semaphore is shared with the waiter: the waiter may wake and leave while the post is
  // still under way.
  BlockingCallback(std::unique_ptr<Callback> inner, std::shared_ptr<Semaphore> semaphore);
  // Deletes the inner callback, then posts the semaphore: once the waiter wakes, nothing of
  // its callback is left in use.
  ~BlockingCallback() override;

  void Run() override;

 private:
  std::unique_ptr<Callback> inner_;
  std::shared_ptr<Semaphore> semaphore_;
};

}  // namespace firebase

#endif  // FIREBASE_CORE_CALLBACK_H_

#ifndef FIREBASE_APP_CALLBACK_H_
#define FIREBASE_APP_CALLBACK_H_

// Errors: nothing here throws for a reportable condition: failures return null, false or empty
// text and write a log line; internal checks log at the Assert level.

#include <functional>
#include <memory>
#include <utility>

#include "firebase/support/semaphore.h"

namespace firebase {

// One unit of deferred work: queued for the application thread (callback_queue.h) or run by
// a scheduler. Whoever holds the pointer owns the callback; it is deleted after it has run or
// when it is discarded.
class Callback {
 public:
  virtual ~Callback();
  virtual void Run() = 0;
};

// A callback around a function object. Running an empty one raises std::bad_function_call.
class CallbackStdFunction : public Callback {
 public:
  explicit CallbackStdFunction(std::function<void()> function) : function_(std::move(function)) {}

  void Run() override;

 private:
  std::function<void()> function_;
};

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

#endif  // FIREBASE_APP_CALLBACK_H_

#ifndef FIREBASE_SUPPORT_CALLBACK_H_
#define FIREBASE_SUPPORT_CALLBACK_H_

// Errors: none of their own; what a callback raises goes to whoever runs it.

#include <functional>
#include <utility>

namespace firebase {

// One unit of deferred work: queued for the application thread (firebase/core/callback_queue.h)
// or run by a scheduler (scheduler.h). Whoever holds the pointer owns the callback; it is
// deleted after it has run or when it is discarded. What `Run` raises goes to its caller.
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

}  // namespace firebase

#endif  // FIREBASE_SUPPORT_CALLBACK_H_

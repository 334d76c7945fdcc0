#ifndef FIREBASE_FUTURES_MODULE_INITIALIZER_H_
#define FIREBASE_FUTURES_MODULE_INITIALIZER_H_

// Errors: nothing here throws for a reportable condition: failures return null, false or empty
// text and write a log line; internal checks log at the Assert level.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "firebase/futures/future.h"
#include "firebase/futures/future_handle.h"
#include "firebase/futures/reference_counted_future_impl.h"

namespace firebase {

class App;

// Result codes of an initialisation function: 0 means done, 1 a missing dependency (an
// internal error), any other value not finished yet.
inline constexpr int32_t kInitResultSuccess = 0;
inline constexpr int32_t kInitResultFailedMissingDependency = 1;

// Runs the initialisation functions of one feature module against an app, in order, and
// reports the outcome as a future: complete with error 0 once every function returned 0;
// pending while a function said it is not finished. Owned by the feature module.
//
// One thread at a time; the functions run on the calling thread, without a lock held. It must
// not be destroyed from inside a completion callback of its own result.
class ModuleInitializer {
 public:
  using InitFunction = int32_t (*)(App* app, void* context);

  ModuleInitializer();
  virtual ~ModuleInitializer();

  ModuleInitializer(const ModuleInitializer&) = delete;
  ModuleInitializer& operator=(const ModuleInitializer&) = delete;

  // `RunInitSequence` with the one function `init_fn`.
  Future RunInit(App* app, void* context, InitFunction init_fn);
  // Runs `init_fns[0..count)` with `app` and `context`, unless the result of an earlier run is
  // still held by a caller (pending or complete): that result is returned and nothing runs.
  // Once every caller has released it, the next call starts a fresh run from the first
  // function. Returns the latest result.
  Future RunInitSequence(App* app, void* context, const InitFunction* init_fns, size_t count);
  // The latest result (invalid before the first run).
  Future InitResult();

 private:
  static constexpr int kInitializeOperation = 0;

  // Calls the functions from `next_index_` on until one does not return 0, or completes the
  // future when none is left.
  void Continue();

  ReferenceCountedFutureImpl future_impl_;
  // Carries the id only: the run's future is held by the table's last result and by callers.
  FutureHandle current_;
  App* app_ = nullptr;
  void* context_ = nullptr;
  std::vector<InitFunction> init_fns_;
  size_t next_index_ = 0;
};

}  // namespace firebase

#endif  // FIREBASE_FUTURES_MODULE_INITIALIZER_H_

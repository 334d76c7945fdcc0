#include "firebase/futures/module_initializer.h"

#include "firebase/core/log.h"

namespace firebase {
namespace {

// Texts the runtime has always logged for these failures; log readers and crash triage match
// on them, so they must not change.
constexpr char kAppCheck[] = "app != nullptr";
constexpr char kInitFnCheck[] = "init_fn != nullptr";
constexpr char kInitFnsCheck[] = "init_fns != nullptr";
constexpr char kMissingDependencyCheck[] = "init_result != kInitResultFailedMissingDependency";

bool Check(bool condition, const char* text) { return internal::AssertLoggedImpl(condition, text); }

}  // namespace

ModuleInitializer::ModuleInitializer() : future_impl_(1) {}

ModuleInitializer::~ModuleInitializer() = default;

Future ModuleInitializer::RunInit(App* app, void* context, InitFunction init_fn) {
  bool app_ok = Check(app != nullptr, kAppCheck);
  if (!Check(init_fn != nullptr, kInitFnCheck) || !app_ok) return InitResult();
  return RunInitSequence(app, context, &init_fn, 1);
}

Future ModuleInitializer::RunInitSequence(App* app, void* context, const InitFunction* init_fns,
                                          size_t count) {
  bool app_ok = Check(app != nullptr, kAppCheck);
  if (!Check(init_fns != nullptr, kInitFnsCheck) || !app_ok) return InitResult();
  // The table's own last result always holds the run's future, so "still held" means held by
  // someone else: a caller's future (or its proxy) or a completion callback.
  if (future_impl_.GetFutureStatus(current_) != kFutureStatusUnknownHandle &&
      future_impl_.IsReferencedExternally()) {
    return InitResult();
  }
  current_ = FutureHandle(future_impl_.AllocFuture(kInitializeOperation).id());
  app_ = app;
  context_ = context;
  init_fns_.assign(init_fns, init_fns + count);
  next_index_ = 0;
  Continue();
  return InitResult();
}

Future ModuleInitializer::InitResult() { return future_impl_.LatestFuture(kInitializeOperation); }

void ModuleInitializer::Continue() {
  while (next_index_ < init_fns_.size()) {
    int32_t init_result = init_fns_[next_index_](app_, context_);
    if (init_result == kInitResultFailedMissingDependency) {
      Check(false, kMissingDependencyCheck);
      return;
    }
    // Not finished: the future stays pending until a later run.
    if (init_result != kInitResultSuccess) return;
    ++next_index_;
  }
  future_impl_.CompleteFuture(current_, 0, "");
}

}  // namespace firebase

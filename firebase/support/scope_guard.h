#ifndef FIREBASE_SUPPORT_SCOPE_GUARD_H_
#define FIREBASE_SUPPORT_SCOPE_GUARD_H_

#include <utility>

namespace firebase {

// Runs a function when the scope ends, however it ends (return or exception): the way to put
// state back (a flag, a reference count) around code that may throw.
//
//   executing_ = true;
//   ScopeGuard done([this] { executing_ = false; });
//   callback->Run();
template <typename Function>
class ScopeGuard {
 public:
  explicit ScopeGuard(Function function) : function_(std::move(function)) {}
  ~ScopeGuard() { function_(); }

  ScopeGuard(const ScopeGuard&) = delete;
  ScopeGuard& operator=(const ScopeGuard&) = delete;

 private:
  Function function_;
};

}  // namespace firebase

#endif  // FIREBASE_SUPPORT_SCOPE_GUARD_H_

#ifndef BASE_SCOPE_GUARD_H_
#define BASE_SCOPE_GUARD_H_

// Errors: none of its own; the function runs in a destructor, so it must not throw.

#include <utility>

namespace base {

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

}  // namespace base

#endif  // BASE_SCOPE_GUARD_H_

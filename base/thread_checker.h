#ifndef BASE_THREAD_CHECKER_H_
#define BASE_THREAD_CHECKER_H_

// Errors: a use from another thread stops a debug build at an assert; release builds check nothing.

#include <cassert>
#include <thread>

namespace base {

// Marks state that belongs to one thread (the platform thread of the embedding, for example)
// and checks, in debug builds, that every use comes from that thread. The thread is the one
// that created the checker. Release builds keep the record and drop the check.
//
//   class Registrar {
//     void AddPlugin(...) { thread_checker_.Check(); plugins_.push_back(...); }
//     ThreadChecker thread_checker_;  // plugins_ is used on the platform thread only.
//   };
class ThreadChecker {
 public:
  ThreadChecker() : owner_(std::this_thread::get_id()) {}

  bool CalledOnValidThread() const { return owner_ == std::this_thread::get_id(); }

  // Debug builds stop here when called from another thread.
  void Check() const { assert(CalledOnValidThread() && "used off its owning thread"); }

 private:
  std::thread::id owner_;
};

}  // namespace base

#endif  // BASE_THREAD_CHECKER_H_

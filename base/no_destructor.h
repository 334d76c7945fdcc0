#ifndef BASE_NO_DESTRUCTOR_H_
#define BASE_NO_DESTRUCTOR_H_

// Errors: none of its own; what the held object's constructor raises reaches the first use.

#include <new>
#include <type_traits>
#include <utility>

namespace base {

// Holds a process-wide object that is built on first use and never destroyed.
//
// Why never destroyed: the registries, their locks and the log are used by destructors of
// other statics, by plugin teardown after `main` has returned and by worker threads that are
// still running at exit. Static destruction order across files is unspecified, so any of
// those could find the object already gone. Leaving it alone at exit costs nothing (the
// process is ending) and removes the whole class of faults.
//
// Use it as a function-local static, whose first use is thread-safe:
//
//   Mutex& RegistryMutex() {
//     static NoDestructor<Mutex> mutex(Mutex::kModeRecursive);
//     return *mutex;
//   }
//
// Objects that must also exist before any thread can race for them (the locks) are touched
// once from a namespace-scope initialiser next to their accessor.
template <typename T>
class NoDestructor {
 public:
  template <typename... Args>
  explicit NoDestructor(Args&&... args) {
    new (storage_) T(std::forward<Args>(args)...);
  }
  // Deliberately leaves the object alone.
  ~NoDestructor() = default;

  NoDestructor(const NoDestructor&) = delete;
  NoDestructor& operator=(const NoDestructor&) = delete;

  T& operator*() { return *get(); }
  T* operator->() { return get(); }
  T* get() { return std::launder(reinterpret_cast<T*>(storage_)); }
  const T& operator*() const { return *get(); }
  const T* operator->() const { return get(); }
  const T* get() const { return std::launder(reinterpret_cast<const T*>(storage_)); }

 private:
  alignas(T) unsigned char storage_[sizeof(T)];
};

}  // namespace base

#endif  // BASE_NO_DESTRUCTOR_H_

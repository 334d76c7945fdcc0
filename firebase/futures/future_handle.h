#ifndef FIREBASE_FUTURES_FUTURE_HANDLE_H_
#define FIREBASE_FUTURES_FUTURE_HANDLE_H_

// Errors: nothing here throws for a reportable condition: failures return null, false or empty
// text and write a log line; internal checks log at the Assert level.

#include <cstdint>

namespace firebase {

class FutureApiInterface;

// Numbers a backing record of a futures table; 0 means no future.
using FutureHandleId = uint64_t;

// Names one asynchronous result in the futures table (the api) that issued it. A handle with
// an api holds one reference on its backing while it lives: making or copying one adds a
// reference, destroying one drops it, moving one hands the reference over. A handle without
// an api only carries the id and holds nothing (the form `Future` keeps inside).
//
// Every handle with an api is listed with its table (through the cleanup registry the table
// attaches to its own address), so that a table that goes away first clears the api of each
// handle still alive; such a handle then refers to nothing and holds nothing.
//
// A handle is a value: one thread uses one handle object at a time, and its table must not be
// destroyed while another thread is copying or destroying one of its handles.
class FutureHandle {
 public:
  FutureHandle() = default;
  // Carries the id only; holds no reference.
  explicit FutureHandle(FutureHandleId id) : id_(id) {}
  // Holds one reference on the backing `id` of `api` (when both are set).
  FutureHandle(FutureHandleId id, FutureApiInterface* api);
  ~FutureHandle();

  FutureHandle(const FutureHandle& other);
  FutureHandle& operator=(const FutureHandle& other);
  FutureHandle(FutureHandle&& other) noexcept;
  FutureHandle& operator=(FutureHandle&& other) noexcept;

  FutureHandleId id() const { return id_; }
  // The issuing table, or null for a handle that holds nothing.
  FutureApiInterface* api() const { return api_; }

  friend bool operator==(const FutureHandle& a, const FutureHandle& b) {
    return a.id_ == b.id_ && a.api_ == b.api_;
  }
  friend bool operator!=(const FutureHandle& a, const FutureHandle& b) { return !(a == b); }

 private:
  // Takes the reference and lists this handle with its table.
  void Attach();
  // Unlists this handle and drops its reference; the handle holds nothing afterwards.
  void Detach();
  // Lists this handle (at its current address) with its table, without touching the count.
  void Register();
  void Unregister();
  // The table's cleanup: the table is going away, so the handle refers to nothing from now on.
  static void ClearApi(void* handle);

  FutureHandleId id_ = 0;
  FutureApiInterface* api_ = nullptr;
};

}  // namespace firebase

#endif  // FIREBASE_FUTURES_FUTURE_HANDLE_H_

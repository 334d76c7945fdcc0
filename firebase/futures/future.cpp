#include "firebase/futures/future.h"

#include <utility>

namespace firebase {

Future::Future() : mutex_(Mutex::kModeNonRecursive) {}

Future::Future(FutureApiInterface* api, const FutureHandle& handle)
    : mutex_(Mutex::kModeNonRecursive),
      api_(handle.id() != 0 ? api : nullptr),
      handle_(handle.id()) {
  if (api_ == nullptr) return;
  api_->AddHandleReference(handle_);
  api_->TrackFuture(this);
}

Future::~Future() { Release(); }

Future::Future(const Future& other) : mutex_(Mutex::kModeNonRecursive) {
  // Under the other future's mutex, so that its reference (and so the backing) cannot go away
  // before this copy holds its own.
  MutexLock lock(other.mutex_);
  api_ = other.api_;
  handle_ = other.handle_;
  if (api_ == nullptr) return;
  api_->AddHandleReference(handle_);
  api_->TrackFuture(this);
}

Future& Future::operator=(const Future& other) {
  if (this == &other) return *this;
  // Copying first takes only the other future's mutex; holding both at once could deadlock
  // against an assignment the other way round.
  Future copy(other);
  return *this = std::move(copy);
}

Future::Future(Future&& other) noexcept : mutex_(Mutex::kModeNonRecursive) {
  FutureApiInterface* api = nullptr;
  {
    MutexLock lock(other.mutex_);
    api = other.api_;
    handle_ = other.handle_;
    if (api != nullptr) other.api_->UntrackFuture(&other);
    other.api_ = nullptr;
    other.handle_ = FutureHandle();
  }
  MutexLock lock(mutex_);
  // The reference moves over unchanged; only the listing follows the new address.
  api_ = api;
  if (api_ != nullptr) api_->TrackFuture(this);
}

Future& Future::operator=(Future&& other) noexcept {
  if (this == &other) return *this;
  Release();
  FutureApiInterface* api = nullptr;
  FutureHandle handle;
  {
    MutexLock lock(other.mutex_);
    api = other.api_;
    handle = other.handle_;
    if (api != nullptr) api->UntrackFuture(&other);
    other.api_ = nullptr;
    other.handle_ = FutureHandle();
  }
  MutexLock lock(mutex_);
  api_ = api;
  handle_ = handle;
  if (api_ != nullptr) api_->TrackFuture(this);
  return *this;
}

void Future::Release() {
  MutexLock lock(mutex_);
  if (api_ == nullptr) return;
  // Unlisted first: dropping the reference may end in the table's destruction (a free
  // function may delete it), whose cleanups must not find this future half released.
  api_->UntrackFuture(this);
  api_->DropHandleReference(handle_);
  api_ = nullptr;
}

FutureStatus Future::status() const {
  MutexLock lock(mutex_);
  return api_ != nullptr ? api_->GetFutureStatus(handle_) : kFutureStatusUnknownHandle;
}

int Future::error() const {
  MutexLock lock(mutex_);
  return api_ != nullptr ? api_->GetFutureErrorCode(handle_) : -1;
}

std::string Future::error_message() const {
  MutexLock lock(mutex_);
  return api_ != nullptr ? api_->GetFutureErrorText(handle_) : kInvalidFutureErrorText;
}

const void* Future::result() const {
  MutexLock lock(mutex_);
  return api_ != nullptr ? api_->GetFutureData(handle_) : nullptr;
}

FutureHandle Future::handle() const {
  MutexLock lock(mutex_);
  return FutureHandle(api_ != nullptr ? handle_.id() : 0);
}

FutureHandle Future::ReferencedHandle() const {
  MutexLock lock(mutex_);
  return api_ != nullptr ? FutureHandle(handle_.id(), api_) : FutureHandle();
}

// The callback functions below run the table's operation outside this future's mutex, on a
// handle of their own: a callback that runs at once may then use, or release, this future.

CompletionCallbackToken Future::OnCompletion(CompletionCallback callback, void* user_data,
                                             FreeFunction user_data_free) const {
  return AddCompletion(callback, user_data, user_data_free, true);
}

CompletionCallbackToken Future::OnCompletion(CompletionFunction callback) const {
  return AddCompletion(std::move(callback), true);
}

CompletionCallbackToken Future::AddOnCompletion(CompletionCallback callback, void* user_data,
                                                FreeFunction user_data_free) const {
  return AddCompletion(callback, user_data, user_data_free, false);
}

CompletionCallbackToken Future::AddOnCompletion(CompletionFunction callback) const {
  return AddCompletion(std::move(callback), false);
}

CompletionCallbackToken Future::AddCompletion(CompletionCallback callback, void* user_data,
                                              FreeFunction user_data_free, bool single) const {
  FutureHandle handle = ReferencedHandle();
  if (handle.api() == nullptr) {
    if (user_data_free != nullptr) user_data_free(user_data);
    return {};
  }
  return handle.api()->AddCompletionFn(handle, callback, user_data, user_data_free, single);
}

CompletionCallbackToken Future::AddCompletion(CompletionFunction callback, bool single) const {
  FutureHandle handle = ReferencedHandle();
  if (handle.api() == nullptr) return {};
  return handle.api()->AddCompletionFunction(handle, std::move(callback), single);
}

void Future::RemoveOnCompletion(const CompletionCallbackToken& token) const {
  FutureHandle handle = ReferencedHandle();
  if (handle.api() != nullptr) handle.api()->RemoveCompletionFn(handle, token);
}

}  // namespace firebase

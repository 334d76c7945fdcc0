/*
 * Keeps a table's reference count and its list of live handles in step as handles are made,
 * copied, moved and destroyed. Construction and copying end in Attach, destruction and assignment
 * over an old value go through Detach, and a move changes only the listing. A null api_ turns each
 * of these steps into a no-op.
 */
#include "firebase/futures/future_handle.h"

#include "firebase/core/cleanup_registry.h"
#include "firebase/futures/future_api_interface.h"

namespace firebase {

FutureHandle::FutureHandle(FutureHandleId id, FutureApiInterface* api) : id_(id), api_(api) {
  Attach();
}

FutureHandle::~FutureHandle() { Detach(); }

FutureHandle::FutureHandle(const FutureHandle& other) : id_(other.id_), api_(other.api_) {
  Attach();
}

FutureHandle& FutureHandle::operator=(const FutureHandle& other) {
  if (this == &other) return *this;
  Detach();
  id_ = other.id_;
  api_ = other.api_;
  Attach();
  return *this;
}

FutureHandle::FutureHandle(FutureHandle&& other) noexcept : id_(other.id_), api_(other.api_) {
  // The reference moves with the id; only the listing follows the new address.
  other.Unregister();
  // Cleared only after Unregister, which needs api_ to find the registry; with it null, the
  // moved-from handle's destructor drops nothing.
  other.api_ = nullptr;
  other.id_ = 0;
  Register();
}

FutureHandle& FutureHandle::operator=(FutureHandle&& other) noexcept {
  if (this == &other) return *this;
  Detach();
  id_ = other.id_;
  api_ = other.api_;
  other.Unregister();
  other.api_ = nullptr;
  other.id_ = 0;
  Register();
  return *this;
}

void FutureHandle::Attach() {
  if (api_ == nullptr) return;
  api_->AddHandleReference(*this);
  Register();
}

void FutureHandle::Detach() {
  if (api_ == nullptr) return;
  Unregister();
  FutureApiInterface* api = api_;
  // Cleared before the drop, which may run free functions. The argument below carries the id only,
  // so destroying that temporary does not drop a second reference.
  api_ = nullptr;
  api->DropHandleReference(FutureHandle(id_));
}

void FutureHandle::Register() {
  if (api_ == nullptr) return;
  // Tables that are not ReferenceCountedFutureImpl (test doubles) may have no registry.
  if (CleanupRegistry* registry = CleanupRegistry::ForOwner(api_)) {
    registry->AddCleanup(this, &FutureHandle::ClearApi);
  }
}

void FutureHandle::Unregister() {
  if (api_ == nullptr) return;
  if (CleanupRegistry* registry = CleanupRegistry::ForOwner(api_)) registry->RemoveCleanup(this);
}

void FutureHandle::ClearApi(void* handle) { static_cast<FutureHandle*>(handle)->api_ = nullptr; }

}  // namespace firebase

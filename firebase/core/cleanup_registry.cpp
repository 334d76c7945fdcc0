#include "firebase/core/cleanup_registry.h"

#include <algorithm>

#include "base/no_destructor.h"

namespace firebase {
namespace {

using OwnerMap = std::map<void*, CleanupRegistry*>;

}  // namespace

Mutex& CleanupRegistry::OwnerMapMutex() {
  static base::NoDestructor<Mutex> mutex(Mutex::kModeRecursive);
  return *mutex;
}

namespace {

// Built during static initialisation, before any thread can race for it.
[[maybe_unused]] Mutex& g_owner_map_mutex = CleanupRegistry::OwnerMapMutex();

// Created with the first registry and deleted by the destruction of a registry that leaves it
// empty. Other registries may still be alive then (with no owners), so every use copes with
// its absence and attaching creates it again.
OwnerMap* g_owner_map GUARDED_BY(CleanupRegistry::OwnerMapMutex()) = nullptr;

OwnerMap& OwnerMapInstance() REQUIRES(CleanupRegistry::OwnerMapMutex()) {
  if (g_owner_map == nullptr) g_owner_map = new OwnerMap();
  return *g_owner_map;
}

}  // namespace

CleanupRegistry::CleanupRegistry() : mutex_(Mutex::kModeRecursive) {
  MutexLock lock(OwnerMapMutex());
  OwnerMapInstance();
}

CleanupRegistry::~CleanupRegistry() {
  RunCleanups();
  DetachAllOwners();
  MutexLock lock(OwnerMapMutex());
  if (g_owner_map != nullptr && g_owner_map->empty()) {
    delete g_owner_map;
    g_owner_map = nullptr;
  }
}

void CleanupRegistry::AddCleanup(void* object, CleanupFunction function) {
  MutexLock lock(mutex_);
  entries_[object] = function;
}

void CleanupRegistry::RemoveCleanup(void* object) {
  MutexLock lock(mutex_);
  entries_.erase(object);
}

void CleanupRegistry::RunCleanups() {
  MutexLock lock(mutex_);
  if (cleaned_) return;
  // The function runs with the mutex held (it is recursive), so a cleanup may remove its own
  // or other entries; whatever is left for the object afterwards goes.
  while (!entries_.empty()) {
    auto first = entries_.begin();
    void* object = first->first;
    CleanupFunction function = first->second;
    function(object);
    entries_.erase(object);
  }
  cleaned_ = true;
}

void CleanupRegistry::UnmapOwner(void* owner) {
  if (g_owner_map == nullptr) return;
  auto it = g_owner_map->find(owner);
  if (it == g_owner_map->end()) return;
  std::vector<void*>& owners = it->second->owners_;
  owners.erase(std::remove(owners.begin(), owners.end(), owner), owners.end());
  g_owner_map->erase(it);
}

void CleanupRegistry::AttachOwner(void* owner) {
  MutexLock lock(OwnerMapMutex());
  UnmapOwner(owner);
  OwnerMapInstance()[owner] = this;
  owners_.push_back(owner);
}

void CleanupRegistry::DetachOwner(void* owner) {
  MutexLock lock(OwnerMapMutex());
  UnmapOwner(owner);
}

void CleanupRegistry::DetachAllOwners() {
  MutexLock lock(OwnerMapMutex());
  // Copied first: each detach shrinks `owners_`.
  std::vector<void*> owners = owners_;
  for (void* owner : owners) UnmapOwner(owner);
}

CleanupRegistry* CleanupRegistry::ForOwner(void* owner) {
  MutexLock lock(OwnerMapMutex());
  if (g_owner_map == nullptr) return nullptr;
  auto it = g_owner_map->find(owner);
  return it != g_owner_map->end() ? it->second : nullptr;
}

}  // namespace firebase

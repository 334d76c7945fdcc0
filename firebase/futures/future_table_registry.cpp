#include "firebase/futures/future_table_registry.h"

#include <map>
#include <memory>

#include "base/no_destructor.h"
#include "firebase/support/mutex.h"

namespace firebase {
namespace {

using FutureTableMap = std::map<void*, std::unique_ptr<ReferenceCountedFutureImpl>>;

Mutex& FutureTableRegistryMutex() {
  static base::NoDestructor<Mutex> mutex(Mutex::kModeRecursive);
  return *mutex;
}

// Built during static initialisation, before any thread can race for it.
[[maybe_unused]] Mutex& g_future_table_registry_mutex = FutureTableRegistryMutex();

// Created on first use and never destroyed: tables may be asked for from late destructors.
FutureTableMap& Tables() REQUIRES(FutureTableRegistryMutex()) {
  static base::NoDestructor<FutureTableMap> tables;
  return *tables;
}

}  // namespace

ReferenceCountedFutureImpl* GetOrCreateFutureTable(void* owner, size_t operation_count) {
  MutexLock lock(FutureTableRegistryMutex());
  std::unique_ptr<ReferenceCountedFutureImpl>& table = Tables()[owner];
  if (table == nullptr) table = std::make_unique<ReferenceCountedFutureImpl>(operation_count);
  return table.get();
}

void DeleteFutureTable(void* owner) {
  std::unique_ptr<ReferenceCountedFutureImpl> table;
  {
    MutexLock lock(FutureTableRegistryMutex());
    FutureTableMap& tables = Tables();
    auto it = tables.find(owner);
    if (it == tables.end()) return;
    table = std::move(it->second);
    tables.erase(it);
  }
  // Outside the registry mutex: the destruction runs free functions and logs, and a callback
  // still running may need the registry.
  table.release()->Destroy();
}

}  // namespace firebase

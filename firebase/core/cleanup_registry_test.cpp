#include "firebase/core/cleanup_registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace firebase {
namespace {

// Cleanup functions are plain functions, so they report through this log.
std::vector<void*>* g_cleaned = nullptr;

void RecordCleanup(void* object) { g_cleaned->push_back(object); }

class CleanupRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { g_cleaned = &cleaned_; }
  void TearDown() override { g_cleaned = nullptr; }

  std::vector<void*> cleaned_;
};

TEST_F(CleanupRegistryTest, RunsEachCleanupOnceInAscendingAddressOrder) {
  int objects[3] = {};
  CleanupRegistry registry;
  registry.AddCleanup(&objects[2], &RecordCleanup);
  registry.AddCleanup(&objects[0], &RecordCleanup);
  registry.AddCleanup(&objects[1], &RecordCleanup);
  registry.RunCleanups();
  EXPECT_EQ(cleaned_, (std::vector<void*>{&objects[0], &objects[1], &objects[2]}));
  registry.RunCleanups();
  EXPECT_EQ(cleaned_.size(), 3u);
}

TEST_F(CleanupRegistryTest, DestructorRunsCleanupsUnlessAlreadyRun) {
  int object = 0;
  {
    CleanupRegistry registry;
    registry.AddCleanup(&object, &RecordCleanup);
  }
  EXPECT_EQ(cleaned_, std::vector<void*>{&object});
  {
    CleanupRegistry registry;
    registry.AddCleanup(&object, &RecordCleanup);
    registry.RunCleanups();
    // Added after the run: never run, also not by the destructor.
    registry.AddCleanup(&cleaned_, &RecordCleanup);
  }
  EXPECT_EQ(cleaned_, (std::vector<void*>{&object, &object}));
}

TEST_F(CleanupRegistryTest, RemovedAndReplacedCleanups) {
  int objects[2] = {};
  CleanupRegistry registry;
  registry.AddCleanup(&objects[0], [](void*) { FAIL() << "replaced function ran"; });
  registry.AddCleanup(&objects[0], &RecordCleanup);
  registry.AddCleanup(&objects[1], &RecordCleanup);
  registry.RemoveCleanup(&objects[1]);
  registry.RunCleanups();
  EXPECT_EQ(cleaned_, std::vector<void*>{&objects[0]});
}

// An object that, like a future, unregisters itself and a sibling when its owner goes away.
struct SelfRemoving {
  CleanupRegistry* registry;
  SelfRemoving* sibling;
};

void RemoveSelfAndSibling(void* object) {
  auto* self = static_cast<SelfRemoving*>(object);
  g_cleaned->push_back(self);
  self->registry->RemoveCleanup(self);
  if (self->sibling != nullptr) self->registry->RemoveCleanup(self->sibling);
}

TEST_F(CleanupRegistryTest, CleanupMayCallBackIntoItsRegistry) {
  CleanupRegistry registry;
  SelfRemoving objects[2];
  objects[0] = {&registry, &objects[1]};
  objects[1] = {&registry, nullptr};
  registry.AddCleanup(&objects[0], &RemoveSelfAndSibling);
  registry.AddCleanup(&objects[1], &RemoveSelfAndSibling);
  registry.RunCleanups();
  EXPECT_EQ(cleaned_, std::vector<void*>{&objects[0]});
}

TEST_F(CleanupRegistryTest, AttachingMovesTheOwnerBetweenRegistries) {
  int owner = 0;
  int other_owner = 0;
  EXPECT_EQ(CleanupRegistry::ForOwner(&owner), nullptr);
  auto first = std::make_unique<CleanupRegistry>();
  CleanupRegistry second;
  first->AttachOwner(&owner);
  first->AttachOwner(&other_owner);
  EXPECT_EQ(CleanupRegistry::ForOwner(&owner), first.get());
  second.AttachOwner(&owner);
  EXPECT_EQ(CleanupRegistry::ForOwner(&owner), &second);
  // The first registry no longer lists the owner: destroying it leaves the mapping alone.
  first.reset();
  EXPECT_EQ(CleanupRegistry::ForOwner(&owner), &second);
  EXPECT_EQ(CleanupRegistry::ForOwner(&other_owner), nullptr);
  second.DetachOwner(&owner);
  EXPECT_EQ(CleanupRegistry::ForOwner(&owner), nullptr);
}

TEST_F(CleanupRegistryTest, DestructionDetachesEveryOwner) {
  int owners[2] = {};
  {
    CleanupRegistry registry;
    registry.AttachOwner(&owners[0]);
    registry.AttachOwner(&owners[1]);
    registry.DetachAllOwners();
    EXPECT_EQ(CleanupRegistry::ForOwner(&owners[0]), nullptr);
    registry.AttachOwner(&owners[0]);
    registry.AttachOwner(&owners[1]);
  }
  EXPECT_EQ(CleanupRegistry::ForOwner(&owners[0]), nullptr);
  EXPECT_EQ(CleanupRegistry::ForOwner(&owners[1]), nullptr);
}

// The owner map goes away with a registry that leaves it empty, even while another registry
// lives on; that one can still take owners, and a new registry builds the map again.
TEST_F(CleanupRegistryTest, OwnerMapComesBackAfterItWasDeleted) {
  int owner = 0;
  auto survivor = std::make_unique<CleanupRegistry>();
  { CleanupRegistry short_lived; }
  survivor->AttachOwner(&owner);
  EXPECT_EQ(CleanupRegistry::ForOwner(&owner), survivor.get());
  survivor.reset();
  EXPECT_EQ(CleanupRegistry::ForOwner(&owner), nullptr);
  CleanupRegistry fresh;
  fresh.AttachOwner(&owner);
  EXPECT_EQ(CleanupRegistry::ForOwner(&owner), &fresh);
}

}  // namespace
}  // namespace firebase

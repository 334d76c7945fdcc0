/*
 * Checks how futures tables are created, found and deleted by owner address, and what becomes of
 * futures and handles that outlive their table. The addresses of two ints serve as owners. One
 * test deletes a table from plain code, the other from inside a completion callback, where the
 * destruction has to wait.
 */
#include "firebase/futures/future_table_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/log_capture.h"

namespace firebase {
namespace {

using testing_support::LogCapture;

class FutureTableRegistryTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Does nothing for an owner whose table the test already deleted.
    DeleteFutureTable(&owners_[0]);
    DeleteFutureTable(&owners_[1]);
    EXPECT_TRUE(capture_.Texts(kLogLevelAssert).empty());
  }

  LogCapture capture_;
  int owners_[2] = {};
};

TEST_F(FutureTableRegistryTest, OneTablePerOwnerUntilDeleted) {
  ReferenceCountedFutureImpl* first = GetOrCreateFutureTable(&owners_[0], 1);
  EXPECT_EQ(GetOrCreateFutureTable(&owners_[0], 5), first);
  EXPECT_NE(GetOrCreateFutureTable(&owners_[1], 1), first);
  FutureHandle handle = first->AllocFuture(0);
  Future future(first, handle);
  // Drops the handle's own reference. Otherwise the backing would survive the release of the
  // futures and the deletion would log a left-over warning.
  handle = FutureHandle();
  DeleteFutureTable(&owners_[0]);
  EXPECT_EQ(future.status(), kFutureStatusUnknownHandle);
  EXPECT_TRUE(capture_.Texts(kLogLevelWarning).empty());
  // A new table for the same owner; the old future stays detached from it.
  ReferenceCountedFutureImpl* second = GetOrCreateFutureTable(&owners_[0], 1);
  second->AllocFuture(0);
  EXPECT_EQ(future.status(), kFutureStatusUnknownHandle);
  DeleteFutureTable(&owners_[0]);
  DeleteFutureTable(&owners_[0]);  // Nothing left: nothing happens.
}

TEST_F(FutureTableRegistryTest, DeletingATableFromInsideItsCallbackWaitsForTheCallbacks) {
  ReferenceCountedFutureImpl* table = GetOrCreateFutureTable(&owners_[0], 1);
  FutureHandle handle = table->AllocFuture(0);
  std::vector<std::string> ran;
  ReferenceCountedFutureImpl* replacement = nullptr;
  table->AddCompletionFunction(
      handle,
      [&](const Future&) {
        ran.push_back("deletes");
        DeleteFutureTable(&owners_[0]);
        // The owner may start over at once.
        replacement = GetOrCreateFutureTable(&owners_[0], 1);
      },
      false);
  table->AddCompletionFunction(
      handle,
      [&](const Future& result) {
        ran.push_back("after");
        EXPECT_EQ(result.status(), kFutureStatusComplete);
        EXPECT_NE(handle.api(), nullptr);
      },
      false);
  // Both callbacks run inside this call. The first only requests the destruction, because a
  // callback pass is still counted; the table goes when the pass ends, which clears the api of
  // `handle` before the call returns.
  table->CompleteFuture(handle, 0, nullptr);
  EXPECT_EQ(ran, (std::vector<std::string>{"deletes", "after"}));
  EXPECT_EQ(handle.api(), nullptr);
  // The delayed destruction must not touch the registry entry, which by now belongs to the new
  // table.
  EXPECT_EQ(GetOrCreateFutureTable(&owners_[0], 1), replacement);
  // The handle was left over when the table went.
  EXPECT_EQ(capture_.Texts(kLogLevelWarning).size(), 1u);
}

}  // namespace
}  // namespace firebase

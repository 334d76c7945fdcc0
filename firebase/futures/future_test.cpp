/*
 * Checks the reference counting of futures and handles through a payload that counts its releases:
 * the count must stay 0 while any holder is left and become 1 when the last one goes. Further
 * tests cover the answers of futures without a backing, objects that outlive their table, and
 * callbacks that are run at once or discarded. Each test works on a table of its own with a single
 * operation, 0.
 */
#include "firebase/futures/future.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "firebase/futures/future_handle.h"
#include "firebase/futures/reference_counted_future_impl.h"
#include "testing/log_capture.h"

namespace firebase {
namespace {

using testing_support::LogCapture;

// Result data that counts how often it was freed.
struct Payload {
  int* frees;
};

void FreePayload(void* data) {
  auto* payload = static_cast<Payload*>(data);
  ++*payload->frees;
  delete payload;
}

// Not remembered as a last result, so only the futures and handles of a test hold it.
constexpr int kUnremembered = -1;

class FutureTest : public ::testing::Test {
 protected:
  // Runs while the table still exists, so it sees only what the test body logged. A test that
  // expects a log line has to clear the capture itself.
  void TearDown() override {
    EXPECT_TRUE(capture_.Texts(kLogLevelAssert).empty());
    EXPECT_TRUE(capture_.Texts(kLogLevelWarning).empty());
  }

  // A pending future whose data reports its release in `frees_`.
  Future NewFuture() {
    // The local handle's reference goes on return, so the count runs 1, 2, 1 and the returned
    // future is the only holder.
    FutureHandle handle = table_->AllocFuture(kUnremembered, new Payload{&frees_}, &FreePayload);
    return Future(table_.get(), handle);
  }

  LogCapture capture_;
  std::unique_ptr<ReferenceCountedFutureImpl> table_ =
      std::make_unique<ReferenceCountedFutureImpl>(1);
  int frees_ = 0;
};

void ExpectUnknownAnswers(const Future& future) {
  EXPECT_EQ(future.status(), kFutureStatusUnknownHandle);
  EXPECT_EQ(future.error(), -1);
  EXPECT_EQ(future.error_message(), "Invalid Future");
  EXPECT_EQ(future.result(), nullptr);
}

TEST_F(FutureTest, FuturesWithoutBackingGiveTheUnknownAnswers) {
  struct Case {
    const char* name;
    std::function<Future()> make;
  };
  const std::vector<Case> cases = {
      {"default", [] { return Future(); }},
      {"released",
       [this] {
         Future future = NewFuture();
         future.Release();
         return future;
       }},
      {"never issued id", [this] { return Future(table_.get(), FutureHandle(12345)); }},
      {"id 0", [this] { return Future(table_.get(), FutureHandle(0)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectUnknownAnswers(c.make());
  }
  // Only the "released" case allocates a payload, and its future was the sole holder.
  EXPECT_EQ(frees_, 1);
}

TEST_F(FutureTest, TheTableAnswersUnknownHandlesLikeAFuture) {
  FutureHandle unknown(777);
  // Compares with the bare number, so renumbering the status values fails here even where code
  // using the names still compiles.
  EXPECT_EQ(table_->GetFutureStatus(unknown), 2);
  EXPECT_EQ(table_->GetFutureErrorCode(unknown), -1);
  EXPECT_EQ(table_->GetFutureErrorText(unknown), "Invalid Future");
  EXPECT_EQ(table_->GetFutureData(unknown), nullptr);
}

// Three references remain after the moves: those of `copy`, `moved` and `move_assigned`. The
// releases below take the count from 3 to 1 with nothing freed, and the final assignment takes it
// to 0.
TEST_F(FutureTest, CopiesAndMovesEachHoldOneReference) {
  Future original = NewFuture();
  Future copy(original);
  Future assigned;
  assigned = copy;
  Future moved(std::move(original));
  Future move_assigned;
  move_assigned = std::move(assigned);
  ExpectUnknownAnswers(original);  // NOLINT(bugprone-use-after-move): moved-from is defined.
  ExpectUnknownAnswers(assigned);  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(moved.handle().id(), copy.handle().id());
  EXPECT_EQ(move_assigned.handle().id(), copy.handle().id());

  // The table hands out result data only for a complete future, so the result check below needs
  // this.
  table_->CompleteFuture(copy.handle(), 0, nullptr);
  copy.Release();
  moved.Release();
  EXPECT_EQ(frees_, 0);
  EXPECT_NE(move_assigned.result(), nullptr);
  move_assigned = Future();  // Assigning over the last one releases it.
  EXPECT_EQ(frees_, 1);
}

TEST_F(FutureTest, SelfAssignmentKeepsTheReference) {
  Future future = NewFuture();
  Future& alias = future;
  // `alias` is the same object. An assignment that released its target first would drop the only
  // reference and free the payload before copying from it.
  future = alias;
  future = std::move(alias);
  EXPECT_EQ(future.status(), kFutureStatusPending);
  future.Release();
  EXPECT_EQ(frees_, 1);
}

TEST_F(FutureTest, HandleCopiesAndMovesEachHoldOneReference) {
  FutureHandle first = table_->AllocFuture(kUnremembered, new Payload{&frees_}, &FreePayload);
  {
    FutureHandle copy(first);
    FutureHandle assigned;
    assigned = first;
    FutureHandle moved(std::move(copy));
    FutureHandle move_assigned;
    move_assigned = std::move(assigned);
    EXPECT_EQ(copy.api(), nullptr);  // NOLINT(bugprone-use-after-move): moved-from is defined.
    EXPECT_EQ(moved, first);
    EXPECT_EQ(move_assigned, first);
  }
  EXPECT_EQ(frees_, 0);
  // The inner scope took the count to 3 and back to 1, so replacing `first` drops the last
  // reference.
  first = FutureHandle();
  EXPECT_EQ(frees_, 1);
}

TEST_F(FutureTest, HandlesAndFuturesOutliveTheirTable) {
  FutureHandle handle = table_->AllocFuture(0);
  Future future(table_.get(), handle);
  Future unremembered = NewFuture();
  // The future is still pending, so this is a proxy with a backing of its own, not a second
  // reference to the first backing.
  Future latest = table_->LatestFuture(0);
  // The table releases the futures it tracks, which frees the payload of `unremembered` and the
  // proxy. Only the first backing is left over, because clearing a handle's api does not drop its
  // reference.
  table_.reset();
  // The handle held the backing: one Warning, checked in detail by the table's tests.
  EXPECT_EQ(capture_.Texts(kLogLevelWarning).size(), 1u);
  capture_.Clear();
  EXPECT_EQ(handle.api(), nullptr);
  ExpectUnknownAnswers(future);
  ExpectUnknownAnswers(unremembered);
  ExpectUnknownAnswers(latest);
  EXPECT_EQ(frees_, 1);
  // Neither destroying nor copying them reaches the dead table any more.
  Future copy(future);
  FutureHandle handle_copy(handle);
  ExpectUnknownAnswers(copy);
}

TEST_F(FutureTest, ACallbackRunAtOnceMayReleaseTheFutureItWasAddedTo) {
  Future future = NewFuture();
  table_->CompleteFuture(future.handle(), 0, nullptr);
  int runs = 0;
  CompletionCallbackToken token = future.OnCompletion([&](const Future& result) {
    ++runs;
    // Drops the caller's reference in mid-callback. The callback's own reference and that of
    // `result` keep the backing, so the checks below still see the data; it is freed once both are
    // gone, before OnCompletion returns.
    future.Release();
    EXPECT_EQ(result.status(), kFutureStatusComplete);
    EXPECT_NE(result.result(), nullptr);
  });
  // The callback has already run, so there is nothing left to remove.
  EXPECT_TRUE(token.empty());
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(frees_, 1);
}

TEST_F(FutureTest, CallbacksOnAFutureWithoutBackingAreDiscarded) {
  int user_frees = 0;
  Future future;
  // The user data is handed over with the call, so it must be freed exactly once even though the
  // callback never runs.
  EXPECT_TRUE(future
                  .OnCompletion([](const Future&, void*) { FAIL(); }, new Payload{&user_frees},
                                &FreePayload)
                  .empty());
  EXPECT_TRUE(future.AddOnCompletion([](const Future&) { FAIL(); }).empty());
  EXPECT_EQ(user_frees, 1);
}

}  // namespace
}  // namespace firebase

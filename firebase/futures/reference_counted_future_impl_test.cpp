#include "firebase/futures/reference_counted_future_impl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "firebase/futures/future.h"
#include "testing/log_capture.h"

namespace firebase {
namespace {

using testing_support::LogCapture;

// Data (result, context or callback user data) that counts how often it was freed.
struct Payload {
  std::atomic<int>* frees;
};

void FreePayload(void* data) {
  auto* payload = static_cast<Payload*>(data);
  ++*payload->frees;
  delete payload;
}

constexpr int kUnremembered = -1;

// Appends its user data, a tag text, to the vector given to the test's fixture.
std::vector<std::string>* g_order = nullptr;
void RecordTag(const Future&, void* user_data) {
  g_order->push_back(static_cast<const char*>(user_data));
}

class ReferenceCountedFutureImplTest : public ::testing::Test {
 protected:
  void SetUp() override { g_order = &order_; }
  void TearDown() override {
    g_order = nullptr;
    EXPECT_TRUE(capture_.Texts(kLogLevelAssert).empty());
  }

  // The table is deleted by some tests themselves; tests that keep it destroy it here.
  ReferenceCountedFutureImpl* table_ = new ReferenceCountedFutureImpl(2);
  std::unique_ptr<ReferenceCountedFutureImpl> owned_table_{table_};
  LogCapture capture_;
  std::vector<std::string> order_;
  std::atomic<int> data_frees_{0};
  std::atomic<int> user_frees_{0};

  FutureHandle AllocWithData(int operation = kUnremembered) {
    return table_->AllocFuture(operation, new Payload{&data_frees_}, &FreePayload);
  }
  Payload* UserData() { return new Payload{&user_frees_}; }
  // For tests in which the table deletes itself.
  void GiveUpTable() { owned_table_.release(); }
};

TEST_F(ReferenceCountedFutureImplTest, IdsAreConsecutiveAndWrapFromTheLargestToOne) {
  FutureHandle first = table_->AllocFuture(kUnremembered);
  FutureHandle second = table_->AllocFuture(kUnremembered);
  EXPECT_EQ(first.id(), 1u);
  EXPECT_EQ(second.id(), 2u);
  table_->SetNextHandleIdForTesting(std::numeric_limits<FutureHandleId>::max());
  FutureHandle largest = table_->AllocFuture(kUnremembered);
  FutureHandle wrapped = table_->AllocFuture(kUnremembered);
  EXPECT_EQ(largest.id(), std::numeric_limits<FutureHandleId>::max());
  // 1 and 2 are still in use, so the wrap goes on to 3.
  EXPECT_EQ(wrapped.id(), 3u);
  first = FutureHandle();
  table_->SetNextHandleIdForTesting(std::numeric_limits<FutureHandleId>::max());
  EXPECT_EQ(table_->AllocFuture(kUnremembered).id(), 1u);
}

TEST_F(ReferenceCountedFutureImplTest, CompletingStoresTheResult) {
  struct Case {
    const char* name;
    int error;
    const char* text;
    std::string expected_text;
  };
  const Case cases[] = {
      {"success", 0, nullptr, ""},
      {"error with text", 7, "disk full", "disk full"},
      {"error without text", -3, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FutureHandle handle = AllocWithData();
    EXPECT_EQ(table_->GetFutureStatus(handle), kFutureStatusPending);
    EXPECT_EQ(table_->GetFutureData(handle), nullptr);  // Not before completion.
    table_->CompleteFuture(handle, c.error, c.text);
    EXPECT_EQ(table_->GetFutureStatus(handle), kFutureStatusComplete);
    EXPECT_EQ(table_->GetFutureErrorCode(handle), c.error);
    EXPECT_EQ(table_->GetFutureErrorText(handle), c.expected_text);
    EXPECT_NE(table_->GetFutureData(handle), nullptr);
  }
}

TEST_F(ReferenceCountedFutureImplTest, CompletingTwiceIsReportedAndKeepsTheFirstResult) {
  FutureHandle handle = table_->AllocFuture(0);
  table_->CompleteFuture(handle, 1, "first");
  table_->CompleteFuture(handle, 2, "second");
  EXPECT_EQ(capture_.Texts(kLogLevelAssert),
            std::vector<std::string>{"GetFutureStatus(handle) == kFutureStatusPending"});
  capture_.Clear();
  EXPECT_EQ(table_->GetFutureErrorCode(handle), 1);
  EXPECT_EQ(table_->GetFutureErrorText(handle), "first");
  table_->CompleteFuture(FutureHandle(999), 0, nullptr);  // Unknown: nothing happens.
  EXPECT_TRUE(capture_.entries().empty());
}

TEST_F(ReferenceCountedFutureImplTest, TheSingleCallbackRunsFirstThenTheListInOrder) {
  FutureHandle handle = table_->AllocFuture(0);
  const char* tags[] = {"listed 1", "replaced single", "single", "listed 2"};
  table_->AddCompletionFn(handle, &RecordTag, const_cast<char*>(tags[0]), nullptr, false);
  table_->AddCompletionFn(handle, &RecordTag, const_cast<char*>(tags[1]), nullptr, true);
  table_->AddCompletionFn(handle, &RecordTag, const_cast<char*>(tags[2]), nullptr, true);
  table_->AddCompletionFunction(
      handle, [this](const Future&) { order_.push_back("listed 2"); }, false);
  EXPECT_TRUE(order_.empty());
  table_->CompleteFuture(handle, 0, nullptr);
  EXPECT_EQ(order_, (std::vector<std::string>{"single", "listed 1", "listed 2"}));
  // Added after completion: runs at once, and there is nothing to remove.
  CompletionCallbackToken token =
      table_->AddCompletionFn(handle, &RecordTag, const_cast<char*>("late"), nullptr, false);
  EXPECT_TRUE(token.empty());
  EXPECT_EQ(order_.back(), "late");
}

TEST_F(ReferenceCountedFutureImplTest, EveryCallbackUserDataIsFreedOnce) {
  FutureHandle handle = AllocWithData();
  auto noop = [](const Future&, void*) {};
  table_->AddCompletionFn(handle, noop, UserData(), &FreePayload, true);
  table_->AddCompletionFn(handle, noop, UserData(), &FreePayload, true);  // Replaces: 1 freed.
  EXPECT_EQ(user_frees_, 1);
  CompletionCallbackToken removed =
      table_->AddCompletionFn(handle, noop, UserData(), &FreePayload, false);
  table_->AddCompletionFn(handle, noop, UserData(), &FreePayload, false);
  table_->RemoveCompletionFn(handle, removed);
  EXPECT_EQ(user_frees_, 2);
  table_->RemoveCompletionFn(handle, removed);  // Gone already: nothing happens.
  table_->CompleteFuture(handle, 0, nullptr);
  EXPECT_EQ(user_frees_, 4);
  table_->AddCompletionFn(handle, noop, UserData(), &FreePayload, false);  // Ran at once.
  table_->AddCompletionFn(FutureHandle(999), noop, UserData(), &FreePayload, false);  // Unknown.
  EXPECT_EQ(user_frees_, 6);
  // Every callback gave its reference back: releasing the handle frees the backing.
  handle = FutureHandle();
  EXPECT_EQ(data_frees_, 1);
}

TEST_F(ReferenceCountedFutureImplTest, RemovedCallbacksDoNotRun) {
  FutureHandle handle = table_->AllocFuture(0);
  const char* tags[] = {"single", "listed 1", "listed 2"};
  CompletionCallbackToken single =
      table_->AddCompletionFn(handle, &RecordTag, const_cast<char*>(tags[0]), nullptr, true);
  CompletionCallbackToken first =
      table_->AddCompletionFn(handle, &RecordTag, const_cast<char*>(tags[1]), nullptr, false);
  // Same function and user data: the token still tells the two registrations apart.
  CompletionCallbackToken second =
      table_->AddCompletionFn(handle, &RecordTag, const_cast<char*>(tags[1]), nullptr, false);
  EXPECT_NE(first.serial, second.serial);
  table_->RemoveCompletionFn(handle, single);
  table_->RemoveCompletionFn(handle, second);
  table_->CompleteFuture(handle, 0, nullptr);
  EXPECT_EQ(order_, std::vector<std::string>{"listed 1"});
}

TEST_F(ReferenceCountedFutureImplTest, TheDataIsFreedWithTheLastReference) {
  FutureHandle handle = AllocWithData();
  Future future(table_, handle);
  handle = FutureHandle();
  table_->CompleteFuture(future.handle(), 0, nullptr);
  EXPECT_EQ(data_frees_, 0);
  future.Release();
  EXPECT_EQ(data_frees_, 1);
}

TEST_F(ReferenceCountedFutureImplTest, ALastResultHoldsItsFutureUntilReplaced) {
  AllocWithData(0);  // The returned handle goes at once.
  EXPECT_EQ(data_frees_, 0);
  EXPECT_FALSE(table_->IsReferencedExternally());
  Future latest = table_->LatestFuture(0);
  EXPECT_TRUE(table_->IsReferencedExternally());
  latest.Release();
  AllocWithData(0);
  EXPECT_EQ(data_frees_, 1);
  AllocWithData(1);  // Another operation leaves operation 0 alone.
  EXPECT_EQ(data_frees_, 1);
  EXPECT_EQ(table_->LatestFuture(2).status(), kFutureStatusUnknownHandle);
  EXPECT_EQ(table_->LatestFuture(-1).status(), kFutureStatusUnknownHandle);
}

// The table a free function below calls back into.
ReferenceCountedFutureImpl* g_table = nullptr;
FutureStatus g_latest_status_seen = kFutureStatusUnknownHandle;

void FreeAndAskForTheLatest(void* data) {
  g_latest_status_seen = g_table->LatestFuture(0).status();
  delete static_cast<int*>(data);
}

TEST_F(ReferenceCountedFutureImplTest, AFreeFunctionMayAskForTheLatestFuture) {
  g_table = table_;
  table_->AllocFuture(0, new int(1), &FreeAndAskForTheLatest);
  // Replacing the last result frees the first future, whose free function asks for the
  // latest one: the new, pending future.
  table_->AllocFuture(0);
  EXPECT_EQ(g_latest_status_seen, kFutureStatusPending);
  g_table = nullptr;
}

TEST_F(ReferenceCountedFutureImplTest, ContextDataIsFreedWithTheBacking) {
  FutureHandle handle = table_->AllocFuture(kUnremembered);
  table_->SetContextData(handle, UserData(), &FreePayload);
  table_->SetContextData(handle, UserData(), &FreePayload);  // Replaces: the first is freed.
  EXPECT_EQ(user_frees_, 1);
  table_->SetContextData(FutureHandle(999), UserData(), &FreePayload);  // Nowhere to keep it.
  EXPECT_EQ(user_frees_, 2);
  handle = FutureHandle();
  EXPECT_EQ(user_frees_, 3);

  int context = 0;
  handle = table_->AllocFuture(kUnremembered);
  table_->SetContextData(handle, &context, nullptr);
  handle = FutureHandle();
  EXPECT_EQ(
      capture_.Texts(kLogLevelAssert),
      (std::vector<std::string>{"(delete_context_data_fn != nullptr) || (context_data == nullptr)",
                                "context_data_delete_fn != nullptr"}));
  capture_.Clear();
}

TEST_F(ReferenceCountedFutureImplTest, DataWithoutDeleteFunctionIsReportedWhenFreed) {
  int data = 0;
  table_->AllocFuture(kUnremembered, &data, nullptr);
  EXPECT_EQ(capture_.Texts(kLogLevelAssert), std::vector<std::string>{"data_delete_fn != nullptr"});
  capture_.Clear();
}

TEST_F(ReferenceCountedFutureImplTest, DestroyingTheTableWarnsOncePerFutureLeftOver) {
  table_->AllocFuture(0);                                       // Held by the last result only.
  Future released(table_, table_->AllocFuture(kUnremembered));  // Released by the table.
  FutureHandle kept = AllocWithData(1);                         // Held by a handle: left over.
  const uintptr_t address = reinterpret_cast<uintptr_t>(table_);
  owned_table_.reset();
  char expected[256];
  std::snprintf(expected, sizeof(expected),
                "Future with handle %d still exists though its backing API 0x%X is being "
                "deleted. Please call Future::Release() before deleting the backing API.",
                static_cast<int>(kept.id()), static_cast<unsigned>(address & 0xFFFFFFFFu));
  EXPECT_EQ(capture_.Texts(kLogLevelWarning), std::vector<std::string>{expected});
  EXPECT_EQ(data_frees_, 1);
  EXPECT_EQ(kept.api(), nullptr);
  EXPECT_EQ(released.status(), kFutureStatusUnknownHandle);
}

TEST_F(ReferenceCountedFutureImplTest, APendingLatestFutureIsAProxyThatCompletesAlongside) {
  FutureHandle source = AllocWithData(0);
  Future proxy = table_->LatestFuture(0);
  EXPECT_NE(proxy.handle().id(), source.id());
  EXPECT_EQ(proxy.status(), kFutureStatusPending);
  std::vector<std::string> ran;
  proxy.AddOnCompletion([&](const Future& result) {
    ran.push_back("proxy");
    EXPECT_EQ(result.error(), 5);
  });
  table_->AddCompletionFunction(
      source, [&](const Future&) { ran.push_back("source"); }, false);
  table_->CompleteFuture(source, 5, "late");
  EXPECT_EQ(ran, (std::vector<std::string>{"proxy", "source"}));
  EXPECT_EQ(proxy.status(), kFutureStatusComplete);
  EXPECT_EQ(proxy.error_message(), "late");
  EXPECT_EQ(proxy.result(), table_->GetFutureData(source));
  // Once complete, the latest future is the last result itself.
  EXPECT_EQ(table_->LatestFuture(0).handle().id(), source.id());
}

TEST_F(ReferenceCountedFutureImplTest, AProxyKeepsTheSharedDataAfterItsSourceWent) {
  FutureHandle source = AllocWithData(0);
  Future proxy = table_->LatestFuture(0);
  Future released_proxy = table_->LatestFuture(0);
  released_proxy.Release();  // Leaves the source's list while the source is pending.
  table_->CompleteFuture(source, 0, nullptr);
  source = FutureHandle();
  AllocWithData(0);  // Replaces the last result: the source backing goes.
  EXPECT_EQ(table_->GetFutureStatus(FutureHandle(1)), kFutureStatusUnknownHandle);
  EXPECT_EQ(data_frees_, 0);
  ASSERT_NE(proxy.result(), nullptr);
  EXPECT_EQ(*static_cast<const Payload*>(proxy.result())->frees, 0);
  proxy.Release();
  EXPECT_EQ(data_frees_, 1);
}

TEST_F(ReferenceCountedFutureImplTest, AProxyReleasedByAnotherProxysCallbackIsSkipped) {
  FutureHandle source = table_->AllocFuture(0);
  std::vector<Future> proxies;
  for (int i = 0; i < 3; ++i) proxies.push_back(table_->LatestFuture(0));
  int runs = 0;
  // The first proxy's callback lets go of the other two, whose own callbacks are removed, so
  // their backings go while the source's completion is under way.
  std::vector<CompletionCallbackToken> tokens;
  for (Future& proxy : proxies) {
    tokens.push_back(proxy.AddOnCompletion([&](const Future&) { ++runs; }));
  }
  proxies[0].AddOnCompletion([&](const Future&) {
    for (size_t i = 1; i < proxies.size(); ++i) {
      proxies[i].RemoveOnCompletion(tokens[i]);
      proxies[i].Release();
    }
  });
  table_->CompleteFuture(source, 0, nullptr);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(proxies[0].status(), kFutureStatusComplete);
}

TEST_F(ReferenceCountedFutureImplTest, CallbacksMayCompleteAddAndRemoveCallbacks) {
  FutureHandle a = table_->AllocFuture(kUnremembered);
  FutureHandle b = table_->AllocFuture(kUnremembered);
  FutureHandle c = table_->AllocFuture(kUnremembered);
  CompletionCallbackToken doomed;
  table_->AddCompletionFunction(
      a,
      [&](const Future& result) {
        order_.push_back("a1");
        EXPECT_TRUE(table_->IsRunningCallback());
        table_->CompleteFuture(b, 0, nullptr);  // Runs b's callbacks now, nested.
        table_->RemoveCompletionFn(a, doomed);  // Not run yet: never runs.
        result.AddOnCompletion([&](const Future&) { order_.push_back("a at once"); });
        table_->AddCompletionFunction(
            c, [&](const Future&) { order_.push_back("c1"); }, false);
      },
      false);
  doomed = table_->AddCompletionFn(
      a, [](const Future&, void*) { g_order->push_back("doomed"); }, UserData(), &FreePayload,
      false);
  table_->AddCompletionFunction(
      a, [&](const Future&) { order_.push_back("a3"); }, false);
  table_->AddCompletionFunction(
      b, [&](const Future&) { order_.push_back("b1"); }, false);
  table_->CompleteFuture(a, 0, nullptr);
  EXPECT_FALSE(table_->IsRunningCallback());
  table_->CompleteFuture(c, 0, nullptr);
  EXPECT_EQ(order_, (std::vector<std::string>{"a1", "b1", "a at once", "a3", "c1"}));
  EXPECT_EQ(user_frees_, 1);
}

TEST_F(ReferenceCountedFutureImplTest, ACallbackMayReleaseTheLastFutureOfItsTable) {
  // The table is given up to itself; the callback lets go of the last future, and the table
  // deletes itself once the callbacks are done, not while they still run.
  auto future = std::make_unique<Future>(table_, AllocWithData());
  FutureHandle watcher = table_->AllocFuture(kUnremembered);  // Tells when the table is gone.
  GiveUpTable();
  table_->MarkForDeleteWhenIdle();
  table_->CompleteFuture(watcher, 0, nullptr);  // Idle afterwards, but handles still live.
  EXPECT_NE(watcher.api(), nullptr) << "the table went while a future was pending";
  std::vector<std::string> ran;
  future->AddOnCompletion([&](const Future& result) {
    ran.push_back("first");
    future->Release();
    EXPECT_EQ(result.status(), kFutureStatusComplete);
  });
  future->AddOnCompletion([&](const Future& result) {
    ran.push_back("second");
    EXPECT_NE(result.result(), nullptr);
  });
  ReferenceCountedFutureImpl* table = table_;
  table_ = nullptr;
  table->CompleteFuture(future->handle(), 0, nullptr);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(data_frees_, 1);
  EXPECT_EQ(watcher.api(), nullptr) << "the table did not delete itself when idle";
}

TEST_F(ReferenceCountedFutureImplTest, ATableMarkedFromInsideACallbackGoesAfterTheCallbacks) {
  FutureHandle watcher = table_->AllocFuture(kUnremembered);
  FutureHandle handle = AllocWithData();
  GiveUpTable();
  std::vector<std::string> ran;
  table_->AddCompletionFunction(
      handle,
      [&](const Future&) {
        ran.push_back("marks");
        table_->MarkForDeleteWhenIdle();
      },
      false);
  table_->AddCompletionFunction(
      handle,
      [&](const Future& result) {
        ran.push_back("after");
        EXPECT_EQ(result.status(), kFutureStatusComplete);
        EXPECT_NE(watcher.api(), nullptr);
      },
      false);
  table_->CompleteFuture(watcher, 0, nullptr);
  table_->CompleteFuture(handle, 0, nullptr);
  EXPECT_EQ(ran, (std::vector<std::string>{"marks", "after"}));
  EXPECT_EQ(watcher.api(), nullptr);
  EXPECT_EQ(handle.api(), nullptr);
  EXPECT_EQ(data_frees_, 1);
  table_ = nullptr;
}

TEST_F(ReferenceCountedFutureImplTest, DestroyFromInsideACallbackWaitsForTheCallbacks) {
  FutureHandle handle = AllocWithData();
  FutureHandle pending = table_->AllocFuture(kUnremembered);
  GiveUpTable();
  int after = 0;
  table_->AddCompletionFunction(
      handle, [&](const Future&) { table_->Destroy(); }, false);
  table_->AddCompletionFunction(
      handle, [&](const Future&) { ++after; }, false);
  table_->CompleteFuture(handle, 0, nullptr);
  EXPECT_EQ(after, 1);
  // Destroyed even though a future was pending: two handles were left over.
  EXPECT_EQ(handle.api(), nullptr);
  EXPECT_EQ(capture_.Texts(kLogLevelWarning).size(), 2u);
  EXPECT_EQ(data_frees_, 1);
  table_ = nullptr;
}

TEST_F(ReferenceCountedFutureImplTest, IdleAndReferenceQueries) {
  EXPECT_TRUE(table_->IsSafeToDelete());
  FutureHandle handle = table_->AllocFuture(0);
  EXPECT_FALSE(table_->IsSafeToDelete());
  EXPECT_TRUE(table_->IsReferencedExternally());  // The handle.
  bool safe_inside = true;
  table_->AddCompletionFunction(
      handle, [&](const Future&) { safe_inside = table_->IsSafeToDelete(); }, false);
  table_->CompleteFuture(handle, 0, nullptr);
  EXPECT_FALSE(safe_inside);
  EXPECT_TRUE(table_->IsSafeToDelete());
  handle = FutureHandle();
  EXPECT_FALSE(table_->IsReferencedExternally());
}

// Counts the runs of `CountRun` in the thread test.
std::atomic<int> g_counted_runs{0};
void CountRun(const Future& result, void*) {
  EXPECT_EQ(result.status(), kFutureStatusComplete);
  ++g_counted_runs;
}

// Threads complete, add callbacks to, remove callbacks from, and release futures of one table
// at once, while another keeps taking proxies of pending last results that a further thread
// completes. Every callback runs once unless it was removed first, every user data and result
// is freed exactly once, and nothing is left over.
TEST_F(ReferenceCountedFutureImplTest, ThreadsUseOneTableAtOnce) {
  constexpr int kFutures = 300;
  constexpr int kAdders = 2;
  g_counted_runs = 0;
  std::vector<Future> futures;
  for (int i = 0; i < kFutures; ++i) futures.emplace_back(table_, AllocWithData());
  std::atomic<int> function_runs{0};
  std::atomic<int> removal_attempts{0};
  std::atomic<int> proxy_runs{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  // The vector itself is only read while the threads run; each thread uses its own copies.
  threads.emplace_back([&] {
    for (int i = 0; i < kFutures; ++i) table_->CompleteFuture(futures[i].handle(), i, "done");
  });
  for (int t = 0; t < kAdders; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kFutures; ++i) {
        Future future(futures[i]);
        future.AddOnCompletion([&, i](const Future& result) {
          EXPECT_EQ(result.error(), i);
          ++function_runs;
        });
        CompletionCallbackToken token = future.AddOnCompletion(&CountRun, UserData(), &FreePayload);
        if ((i + t) % 3 == 0 && !token.empty()) {
          ++removal_attempts;  // Too late when the callback ran meanwhile.
          future.RemoveOnCompletion(token);
        }
        future.Release();
      }
    });
  }
  threads.emplace_back([&] {
    int rounds = 0;
    while (!stop || rounds < 50) {
      ++rounds;
      FutureHandle source = table_->AllocFuture(0);
      Future proxy = table_->LatestFuture(0);
      std::thread completer([&] { table_->CompleteFuture(source, 0, nullptr); });
      proxy.AddOnCompletion([&](const Future& result) {
        EXPECT_EQ(result.status(), kFutureStatusComplete);
        ++proxy_runs;
      });
      proxy.Release();
      completer.join();
    }
  });
  for (int i = 0; i <= kAdders; ++i) threads[i].join();
  stop = true;
  threads.back().join();

  constexpr int kAdded = kFutures * kAdders;
  EXPECT_EQ(function_runs, kAdded);
  EXPECT_EQ(user_frees_, kAdded);
  EXPECT_LE(g_counted_runs, kAdded);
  EXPECT_GE(g_counted_runs + removal_attempts, kAdded);
  EXPECT_GT(proxy_runs, 0);
  futures.clear();
  EXPECT_EQ(data_frees_, kFutures);
  EXPECT_FALSE(table_->IsReferencedExternally());
  EXPECT_TRUE(table_->IsSafeToDelete());
  owned_table_.reset();
  EXPECT_TRUE(capture_.Texts(kLogLevelWarning).empty());
}

}  // namespace
}  // namespace firebase

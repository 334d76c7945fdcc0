/*
 * Tests the two callback wrappers: the std::function one calls its function on each run and raises
 * when it is empty, and the blocking one wakes its waiter after the callback it wraps has been
 * destroyed. A probe callback establishes that order by looking at the waiter's semaphore from its
 * own destructor.
 */
#include "firebase/core/callback.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace firebase {
namespace {

TEST(CallbackTest, StdFunctionRunsItsFunctionAndAnEmptyOneRaises) {
  int runs = 0;
  CallbackStdFunction callback([&runs] { ++runs; });
  callback.Run();
  callback.Run();
  EXPECT_EQ(runs, 2);
  CallbackStdFunction empty{std::function<void()>()};
  EXPECT_THROW(empty.Run(), std::bad_function_call);
}

// Reports, at its destruction, whether the waiter's semaphore had already been posted.
class ProbeCallback : public Callback {
 public:
  ProbeCallback(Semaphore* semaphore, bool* ran, bool* posted_before_deleted)
      : semaphore_(semaphore), ran_(ran), posted_before_deleted_(posted_before_deleted) {}
  ~ProbeCallback() override {
    *posted_before_deleted_ = semaphore_->TryWait();
    // TryWait took the post, so it is put back for the test's own checks of the count.
    if (*posted_before_deleted_) semaphore_->Post();
  }
  void Run() override { *ran_ = true; }

 private:
  Semaphore* semaphore_;
  bool* ran_;
  bool* posted_before_deleted_;
};

TEST(CallbackTest, BlockingCallbackPostsOnceItsCallbackIsGoneWhetherItRanOrNot) {
  for (bool run : {true, false}) {
    SCOPED_TRACE(run ? "ran" : "discarded");
    auto semaphore = std::make_shared<Semaphore>(0);
    bool ran = false;
    // Starts as true so that a probe that is never destroyed fails the check below.
    bool posted_before_deleted = true;
    auto blocking = std::make_unique<BlockingCallback>(
        std::make_unique<ProbeCallback>(semaphore.get(), &ran, &posted_before_deleted), semaphore);
    if (run) blocking->Run();
    EXPECT_FALSE(semaphore->TryWait());
    blocking.reset();
    EXPECT_EQ(ran, run);
    EXPECT_FALSE(posted_before_deleted);
    EXPECT_TRUE(semaphore->TryWait());
    EXPECT_FALSE(semaphore->TryWait());
  }
}

}  // namespace
}  // namespace firebase

/*
 * Forwards to the wrapped callback and signals on destruction, skipping whichever of the two is
 * null.
 */
#include "firebase/core/callback.h"

#include <utility>

namespace firebase {

BlockingCallback::BlockingCallback(std::unique_ptr<Callback> inner,
                                   std::shared_ptr<Semaphore> semaphore)
    : inner_(std::move(inner)), semaphore_(std::move(semaphore)) {}

BlockingCallback::~BlockingCallback() {
  // Explicit, since members are otherwise destroyed only after this body, and so after the post.
  inner_.reset();
  if (semaphore_ != nullptr) semaphore_->Post();
}

void BlockingCallback::Run() {
  if (inner_ != nullptr) inner_->Run();
}

}  // namespace firebase

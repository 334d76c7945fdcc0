/*
 * Sends messages to an engine as its Dart side and tracks each reply in a PendingReply shared by
 * the caller and the engine's callback. Post hands the engine a heap-allocated shared_ptr, and
 * OnReply completes the reply and frees that pointer, so a late reply is still valid after the
 * caller has dropped its own. Send and SendValue build on Post and never block; only
 * PendingReply::Wait does.
 */
#include "testing/dart_peer.h"

#include <utility>

#include "platform/flutter/embedder/dart_side.h"

namespace testing_support {

PendingReply::State PendingReply::state() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_;
}

std::vector<uint8_t> PendingReply::bytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return bytes_;
}

int PendingReply::completions() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return completions_;
}

void PendingReply::Wait() const {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate makes this return at once if the reply was completed before the wait began.
  completed_.wait(lock, [this] { return state_ != State::kWaiting; });
}

void PendingReply::Complete(const uint8_t* reply, size_t reply_size, bool answered) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++completions_;
  // A repeated completion is counted above, but the first outcome and its bytes stay.
  if (state_ != State::kWaiting) return;
  state_ = answered ? State::kAnswered : State::kDropped;
  if (reply != nullptr) bytes_.assign(reply, reply + reply_size);
  completed_.notify_all();
}

std::shared_ptr<PendingReply> DartPeer::Post(const std::string& channel,
                                             const std::vector<uint8_t>& message) {
  auto pending = std::make_shared<PendingReply>();
  // The engine calls OnReply exactly once, which frees this extra reference.
  auto* reference = new std::shared_ptr<PendingReply>(pending);
  TarvelDartSideSendMessage(engine_, channel.c_str(), message.empty() ? nullptr : message.data(),
                            message.size(), &OnReply, reference);
  return pending;
}

std::optional<std::vector<uint8_t>> DartPeer::Send(const std::string& channel,
                                                   const std::vector<uint8_t>& message) {
  std::shared_ptr<PendingReply> pending = Post(channel, message);
  // A reply that arrives after this check is not seen by the caller.
  if (!pending->answered()) return std::nullopt;
  return pending->bytes();
}

std::optional<flutter::EncodableValue> DartPeer::SendValue(
    const std::string& channel, const flutter::EncodableValue& message,
    const flutter::MessageCodec<flutter::EncodableValue>& codec) {
  std::optional<std::vector<uint8_t>> reply = Send(channel, *codec.EncodeMessage(message));
  // No reply and the empty reply both end up as nothing here; Send still tells them apart.
  if (!reply || reply->empty()) return std::nullopt;
  std::unique_ptr<flutter::EncodableValue> decoded = codec.DecodeMessage(*reply);
  if (!decoded) return std::nullopt;
  return std::move(*decoded);
}

void DartPeer::OnReply(const uint8_t* reply, size_t reply_size, bool answered, void* user_data) {
  auto* reference = static_cast<std::shared_ptr<PendingReply>*>(user_data);
  (*reference)->Complete(reply, reply_size, answered);
  delete reference;
}

}  // namespace testing_support

#ifndef TESTING_DART_PEER_H_
#define TESTING_DART_PEER_H_

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/flutter/client_wrapper/encodable_value.h"
#include "platform/flutter/client_wrapper/message_codec.h"
#include "platform/flutter/embedder/flutter_windows.h"

namespace testing_support {

// The outcome of one message that a DartPeer sent: waiting, answered (with reply bytes; none
// for the empty reply), or dropped (the engine ended before the host answered). Shared by the
// test and the engine's reply path, which may complete it from any thread.
class PendingReply {
 public:
  enum class State { kWaiting, kAnswered, kDropped };

  State state() const;
  bool answered() const { return state() == State::kAnswered; }
  // The reply bytes once answered; empty otherwise and for the empty reply.
  std::vector<uint8_t> bytes() const;
  // How often the engine completed this message; anything but 1 after completion is a fault.
  int completions() const;

  // Blocks until the message is answered or dropped.
  void Wait() const;

 private:
  friend class DartPeer;
  void Complete(const uint8_t* reply, size_t reply_size, bool answered);

  mutable std::mutex mutex_;
  mutable std::condition_variable completed_;
  State state_ = State::kWaiting;
  std::vector<uint8_t> bytes_;
  int completions_ = 0;
};

// Stands in for the Dart side of one engine in tests: sends messages on channels as the
// application's Dart code would and collects the host's replies. Does not own the engine.
class DartPeer {
 public:
  explicit DartPeer(FlutterDesktopEngineRef engine) : engine_(engine) {}

  // Delivers `message` on `channel` now, on this thread (the platform thread of the test).
  std::shared_ptr<PendingReply> Post(const std::string& channel,
                                     const std::vector<uint8_t>& message);

  // Like Post; returns the reply if the host answered while handling the message, or nothing
  // if it did not (yet). An empty reply is an empty vector.
  std::optional<std::vector<uint8_t>> Send(const std::string& channel,
                                           const std::vector<uint8_t>& message);

  // Encodes `message` with `codec`, sends it and decodes the reply. Nothing when no reply
  // came, when it was the empty reply, or when it does not decode.
  std::optional<flutter::EncodableValue> SendValue(
      const std::string& channel, const flutter::EncodableValue& message,
      const flutter::MessageCodec<flutter::EncodableValue>& codec);

 private:
  static void OnReply(const uint8_t* reply, size_t reply_size, bool answered, void* user_data);

  FlutterDesktopEngineRef engine_;
};

}  // namespace testing_support

#endif  // TESTING_DART_PEER_H_

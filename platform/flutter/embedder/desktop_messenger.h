#ifndef PLATFORM_FLUTTER_EMBEDDER_DESKTOP_MESSENGER_H_
#define PLATFORM_FLUTTER_EMBEDDER_DESKTOP_MESSENGER_H_

// Errors: input from outside is distrusted and fails softly; a handler that throws is
// contained at the messenger.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/lock.h"
#include "platform/flutter/embedder/dart_side.h"
#include "platform/flutter/embedder/flutter_windows.h"

// One message from the Dart side that waits for the host's response: where the response goes.
struct FlutterDesktopMessageResponseHandle {
  TarvelDartSideReplyCallback reply;
  void* user_data;
};

// The engine's switchboard between the Dart side and the host's channel handlers: handlers per
// channel name, the messages that wait for a response, the lock and the availability flag.
//
// Reference counted: the engine holds one reference for its whole life, and reply functions
// of the client wrapper hold one each, so that a reply that comes after the engine ended
// finds a messenger that says "unavailable" instead of freed memory. Everything mutable is
// guarded by one recursive mutex, which is also the messenger lock of the C interface.
struct FlutterDesktopMessenger {
 public:
  FlutterDesktopMessenger();

  FlutterDesktopMessenger(const FlutterDesktopMessenger&) = delete;
  FlutterDesktopMessenger& operator=(const FlutterDesktopMessenger&) = delete;

  void AddRef();
  // Deletes the messenger when the last reference goes.
  void Release();

  // The C interface's lock, held from one call to another: outside the analysis.
  void Lock() NO_THREAD_SAFETY_ANALYSIS;
  void Unlock() NO_THREAD_SAFETY_ANALYSIS;
  bool IsAvailable();

  void SetCallback(const std::string& channel, FlutterDesktopMessageCallback callback,
                   void* user_data);
  // How many channels have a handler now.
  size_t handler_count();

  // Hands a message of the Dart side to the handler of its channel, on the calling thread.
  void Deliver(const char* channel, const uint8_t* message, size_t message_size,
               TarvelDartSideReplyCallback reply, void* user_data);

  void SendResponse(const FlutterDesktopMessageResponseHandle* handle, const uint8_t* data,
                    size_t data_length);

  // The engine's shutdown comes in two steps around the destruction of its registrars: first
  // no new message is delivered (plugins may still answer pending ones while they go), then
  // the messenger becomes unavailable, loses its handlers, and every message still waiting
  // is reported to the Dart side as never answered.
  void StopDelivering();
  void ShutDown();

 private:
  struct Handler {
    FlutterDesktopMessageCallback callback;
    void* user_data;
  };

  ~FlutterDesktopMessenger() = default;

  using PendingMessages = std::map<const FlutterDesktopMessageResponseHandle*,
                                   std::unique_ptr<FlutterDesktopMessageResponseHandle>>;

  // How many answered entries of `pending_` are kept for the next messages, so that a steady
  // exchange of messages allocates nothing here.
  static constexpr size_t kSpareEntries = 8;

  std::atomic<int> references_{1};
  base::RecursiveLock mutex_;
  // Written under the lock; read without it, since a reader that holds the lock sees a value
  // that cannot change, and one that does not could only get a snapshot anyway.
  std::atomic<bool> available_{true};
  bool delivering_ GUARDED_BY(mutex_) = true;
  // Looked up by the channel name as the Dart side passes it, without a copy.
  std::map<std::string, Handler, std::less<>> handlers_ GUARDED_BY(mutex_);
  PendingMessages pending_ GUARDED_BY(mutex_);
  std::vector<PendingMessages::node_type> spare_entries_ GUARDED_BY(mutex_);
};

#endif  // PLATFORM_FLUTTER_EMBEDDER_DESKTOP_MESSENGER_H_

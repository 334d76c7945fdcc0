#include "platform/flutter/embedder/desktop_messenger.h"

#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

FlutterDesktopMessenger::FlutterDesktopMessenger() {
  // All the room the spare entries take, so that keeping one never fails halfway through an
  // answer.
  spare_entries_.reserve(kSpareEntries);
}

void FlutterDesktopMessenger::AddRef() { references_.fetch_add(1); }

void FlutterDesktopMessenger::Release() {
  if (references_.fetch_sub(1) == 1) delete this;
}

void FlutterDesktopMessenger::Lock() { mutex_.Lock(); }

void FlutterDesktopMessenger::Unlock() { mutex_.Unlock(); }

bool FlutterDesktopMessenger::IsAvailable() { return available_.load(); }

void FlutterDesktopMessenger::SetCallback(const std::string& channel,
                                          FlutterDesktopMessageCallback callback, void* user_data) {
  base::AutoLock lock(mutex_);
  // Once the engine has ended, a handler could never be called, and keeping it would keep a
  // pointer into whatever the caller frees next.
  if (!available_) return;
  if (callback == nullptr) {
    handlers_.erase(channel);
  } else {
    handlers_[channel] = Handler{callback, user_data};
  }
}

void FlutterDesktopMessenger::Deliver(const char* channel, const uint8_t* message,
                                      size_t message_size, TarvelDartSideReplyCallback reply,
                                      void* user_data) {
  Handler handler{nullptr, nullptr};
  const FlutterDesktopMessageResponseHandle* handle = nullptr;
  {
    base::AutoLock lock(mutex_);
    auto found = delivering_ ? handlers_.find(std::string_view(channel)) : handlers_.end();
    if (found != handlers_.end()) {
      handler = found->second;
      if (spare_entries_.empty()) {
        auto pending = std::make_unique<FlutterDesktopMessageResponseHandle>(
            FlutterDesktopMessageResponseHandle{reply, user_data});
        handle = pending.get();
        pending_.emplace(handle, std::move(pending));
      } else {
        // An entry of an answered message, its key still the address of its own handle.
        PendingMessages::node_type entry = std::move(spare_entries_.back());
        spare_entries_.pop_back();
        *entry.mapped() = FlutterDesktopMessageResponseHandle{reply, user_data};
        handle = entry.key();
        pending_.insert(std::move(entry));
      }
    }
  }
  if (handler.callback == nullptr) {
    reply(nullptr, 0, true, user_data);
    return;
  }
  // The lock is not held while the handler runs: it may answer from another thread, which
  // takes the lock, before it returns.
  FlutterDesktopMessage delivered{sizeof(FlutterDesktopMessage), channel, message, message_size,
                                  handle};
  handler.callback(this, &delivered, handler.user_data);
}

void FlutterDesktopMessenger::SendResponse(const FlutterDesktopMessageResponseHandle* handle,
                                           const uint8_t* data, size_t data_length) {
  base::AutoLock lock(mutex_);
  auto found = pending_.find(handle);
  if (found == pending_.end()) {
    // Answered before, or the engine ended: the handle is no longer ours to dereference.
    std::fputs("Error: response to a message that is not waiting for one; ignored.\n", stderr);
    return;
  }
  PendingMessages::node_type entry = pending_.extract(found);
  FlutterDesktopMessageResponseHandle answered = *entry.mapped();
  if (spare_entries_.size() < kSpareEntries) spare_entries_.push_back(std::move(entry));
  answered.reply(data, data_length, true, answered.user_data);
}

size_t FlutterDesktopMessenger::handler_count() {
  base::AutoLock lock(mutex_);
  return handlers_.size();
}

void FlutterDesktopMessenger::StopDelivering() {
  base::AutoLock lock(mutex_);
  delivering_ = false;
}

void FlutterDesktopMessenger::ShutDown() {
  PendingMessages dropped;
  {
    base::AutoLock lock(mutex_);
    delivering_ = false;
    available_ = false;
    handlers_.clear();
    dropped.swap(pending_);
    spare_entries_.clear();
  }
  for (auto& entry : dropped) {
    entry.second->reply(nullptr, 0, false, entry.second->user_data);
  }
}

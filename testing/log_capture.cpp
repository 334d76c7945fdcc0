/*
 * Puts its own sink into the firebase logger and stores each message under a mutex, so messages
 * may arrive from several threads while a test reads. Readers get copies, which later messages do
 * not change.
 */
#include "testing/log_capture.h"

#include <algorithm>

namespace testing_support {

LogCapture::LogCapture() {
  // The old sink must be read before the new one replaces it, or the destructor would have nothing
  // to restore.
  previous_sink_ = firebase::GetLogSink(&previous_data_);
  firebase::SetLogSink(&LogCapture::Sink, this);
}

LogCapture::~LogCapture() { firebase::SetLogSink(previous_sink_, previous_data_); }

void LogCapture::Sink(firebase::LogLevel level, const char* message, void* callback_data) {
  auto* self = static_cast<LogCapture*>(callback_data);
  std::lock_guard<std::mutex> lock(self->mutex_);
  // Entry holds a std::string, so the text is copied and outlives the logger's buffer.
  self->entries_.push_back(Entry{level, message});
}

std::vector<LogCapture::Entry> LogCapture::entries() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_;
}

std::vector<std::string> LogCapture::Texts(firebase::LogLevel level) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> texts;
  for (const Entry& entry : entries_) {
    if (entry.level == level) texts.push_back(entry.text);
  }
  return texts;
}

bool LogCapture::Has(firebase::LogLevel level, const std::string& text) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& entry) {
    return entry.level == level && entry.text == text;
  });
}

void LogCapture::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
}

}  // namespace testing_support

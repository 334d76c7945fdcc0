#ifndef TESTING_LOG_CAPTURE_H_
#define TESTING_LOG_CAPTURE_H_

#include <mutex>
#include <string>
#include <vector>

#include "firebase/core/log.h"

namespace testing_support {

// Records every log message (level and text) while it lives: installs its own sink and, on
// destruction, restores the sink and user data that were there before. One per test.
class LogCapture {
 public:
  struct Entry {
    firebase::LogLevel level;
    std::string text;
  };

  LogCapture();
  ~LogCapture();

  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<Entry> entries() const;
  // The texts of the recorded messages of `level`, in order.
  std::vector<std::string> Texts(firebase::LogLevel level) const;
  // Whether any recorded message of `level` has exactly this text.
  bool Has(firebase::LogLevel level, const std::string& text) const;
  void Clear();

 private:
  static void Sink(firebase::LogLevel level, const char* message, void* callback_data);

  firebase::LogSink previous_sink_;
  void* previous_data_ = nullptr;
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

}  // namespace testing_support

#endif  // TESTING_LOG_CAPTURE_H_

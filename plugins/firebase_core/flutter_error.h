#ifndef PLUGINS_FIREBASE_CORE_FLUTTER_ERROR_H_
#define PLUGINS_FIREBASE_CORE_FLUTTER_ERROR_H_

// Errors: every message gets exactly one reply; exceptions become error envelopes.

#include <string>

#include "platform/flutter/client_wrapper/encodable_value.h"

namespace firebase_core_windows {

// An error that a host operation reports to the Dart side: code, message and details (any
// channel value; null when there are none). Plain value.
class FlutterError {
 public:
  explicit FlutterError(const std::string& code) : code_(code) {}
  FlutterError(const std::string& code, const std::string& message)
      : code_(code), message_(message) {}
  FlutterError(const std::string& code, const std::string& message,
               const flutter::EncodableValue& details)
      : code_(code), message_(message), details_(details) {}

  const std::string& code() const { return code_; }
  const std::string& message() const { return message_; }
  const flutter::EncodableValue& details() const { return details_; }

 private:
  std::string code_;
  std::string message_;
  flutter::EncodableValue details_;
};

}  // namespace firebase_core_windows

#endif  // PLUGINS_FIREBASE_CORE_FLUTTER_ERROR_H_

#ifndef PLUGINS_FIREBASE_CORE_ERROR_OR_H_
#define PLUGINS_FIREBASE_CORE_ERROR_OR_H_

// Errors: every message gets exactly one reply; exceptions become error envelopes.

#include <utility>
#include <variant>

#include "plugins/firebase_core/flutter_error.h"

namespace firebase_core_windows {

// The result of a host operation: either a value of type T or a FlutterError, handed from the
// operation to the channel binding, which turns it into the reply. Built implicitly from
// either.
template <class T>
class [[nodiscard]] ErrorOr {
 public:
  ErrorOr(const T& value) : v_(value) {}                   // NOLINT
  ErrorOr(T&& value) : v_(std::move(value)) {}             // NOLINT
  ErrorOr(const FlutterError& error) : v_(error) {}        // NOLINT
  ErrorOr(FlutterError&& error) : v_(std::move(error)) {}  // NOLINT

  bool holds_error() const { return std::holds_alternative<FlutterError>(v_); }
  // Each raises std::bad_variant_access when the other alternative is held.
  const T& value() const { return std::get<T>(v_); }
  const FlutterError& error() const { return std::get<FlutterError>(v_); }
  // The value, to be moved from (this result keeps a moved-from value).
  T&& MoveValueOut() { return std::move(std::get<T>(v_)); }

 private:
  std::variant<T, FlutterError> v_;
};

}  // namespace firebase_core_windows

#endif  // PLUGINS_FIREBASE_CORE_ERROR_OR_H_

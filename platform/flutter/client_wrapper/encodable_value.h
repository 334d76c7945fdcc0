#ifndef PLATFORM_FLUTTER_CLIENT_WRAPPER_ENCODABLE_VALUE_H_
#define PLATFORM_FLUTTER_CLIENT_WRAPPER_ENCODABLE_VALUE_H_

// Errors: decoders distrust their input (nesting limit, sizes checked before allocating) and
// fail softly; a handler that throws is contained at the messenger.

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/flutter/client_wrapper/custom_encodable_value.h"

namespace flutter {

class EncodableValue;

using EncodableList = std::vector<EncodableValue>;
using EncodableMap = std::map<EncodableValue, EncodableValue>;

namespace internal {
using EncodableValueVariant =
    std::variant<std::monostate, bool, int32_t, int64_t, double, std::string, std::vector<uint8_t>,
                 std::vector<int32_t>, std::vector<int64_t>, std::vector<float>,
                 std::vector<double>, EncodableList, EncodableMap, CustomEncodableValue>;
}  // namespace internal

// One value that travels over a platform channel: null (`std::monostate`), a scalar, text, a
// typed list, a list or map of values, or a custom value. Read it with the `std::variant`
// operations (`std::get`, `std::get_if`, `std::holds_alternative`).
//
// Values are totally ordered, so that any value can be a map key: first by kind (the
// alternative's index), then by content. Floating-point content is compared so that the order
// stays total: every NaN equals every other NaN and sorts after all numbers, and -0.0 equals
// 0.0. Equality follows the same rule.
class EncodableValue : public internal::EncodableValueVariant {
 public:
  using Variant = internal::EncodableValueVariant;
  using Variant::Variant;
  using Variant::operator=;

  EncodableValue() = default;
  // A string literal is text; without this it would convert to bool.
  EncodableValue(const char* string) : Variant(std::string(string)) {}  // NOLINT
  EncodableValue& operator=(const char* string) {
    Variant::operator=(std::string(string));
    return *this;
  }

  bool IsNull() const { return std::holds_alternative<std::monostate>(*this); }

  // An integer of either width as a 64-bit value; raises std::bad_variant_access for any other
  // kind of value.
  int64_t LongValue() const;

  const Variant& variant() const { return *this; }

  friend bool operator==(const EncodableValue& a, const EncodableValue& b);
  friend bool operator!=(const EncodableValue& a, const EncodableValue& b) { return !(a == b); }
  friend bool operator<(const EncodableValue& a, const EncodableValue& b);
  friend bool operator>(const EncodableValue& a, const EncodableValue& b) { return b < a; }
  friend bool operator<=(const EncodableValue& a, const EncodableValue& b) { return !(b < a); }
  friend bool operator>=(const EncodableValue& a, const EncodableValue& b) { return !(a < b); }
};

}  // namespace flutter

#endif  // PLATFORM_FLUTTER_CLIENT_WRAPPER_ENCODABLE_VALUE_H_

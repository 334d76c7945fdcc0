/*
 * Compares by held type first, then through the function pointers stored at construction.
 */
#include "platform/flutter/client_wrapper/custom_encodable_value.h"

namespace flutter {

bool operator==(const CustomEncodableValue& a, const CustomEncodableValue& b) {
  if (a.type() != b.type()) return false;
  if (!a.value_.has_value()) return true;  // Both moved from.
  return a.equal_(a, b);
}

bool operator<(const CustomEncodableValue& a, const CustomEncodableValue& b) {
  if (a.type() != b.type()) return a.type().before(b.type());
  // Both are empty here; `less_` could dereference the null from any_cast.
  if (!a.value_.has_value()) return false;
  return a.less_(a, b);
}

}  // namespace flutter

#include "platform/flutter/client_wrapper/encodable_value.h"

#include <cmath>
#include <type_traits>

namespace flutter {
namespace {

// Three-way comparison of floating-point numbers under the total order described in the
// header.
template <typename F>
int CompareFloat(F a, F b) {
  bool a_nan = std::isnan(a);
  bool b_nan = std::isnan(b);
  if (a_nan || b_nan) return a_nan == b_nan ? 0 : (a_nan ? 1 : -1);
  if (a < b) return -1;
  if (b < a) return 1;
  return 0;
}

template <typename F>
int CompareFloatLists(const std::vector<F>& a, const std::vector<F>& b) {
  size_t common = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < common; ++i) {
    int order = CompareFloat(a[i], b[i]);
    if (order != 0) return order;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// Three-way comparison of two values of the same kind, except custom values (which have an
// equality and an order of their own).
template <typename T>
int CompareSameKind(const T& a, const T& b) {
  if constexpr (std::is_floating_point_v<T>) {
    return CompareFloat(a, b);
  } else if constexpr (std::is_same_v<T, std::vector<float>> ||
                       std::is_same_v<T, std::vector<double>>) {
    return CompareFloatLists(a, b);
  } else if constexpr (std::is_same_v<T, std::monostate>) {
    return 0;
  } else if constexpr (std::is_same_v<T, EncodableList>) {
    size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < common; ++i) {
      if (a[i] < b[i]) return -1;
      if (b[i] < a[i]) return 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
  } else if constexpr (std::is_same_v<T, EncodableMap>) {
    auto ia = a.begin();
    auto ib = b.begin();
    for (; ia != a.end() && ib != b.end(); ++ia, ++ib) {
      if (ia->first < ib->first) return -1;
      if (ib->first < ia->first) return 1;
      if (ia->second < ib->second) return -1;
      if (ib->second < ia->second) return 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
  } else {
    if (a < b) return -1;
    if (b < a) return 1;
    return 0;
  }
}

}  // namespace

int64_t EncodableValue::LongValue() const {
  if (const int32_t* value = std::get_if<int32_t>(this)) return *value;
  return std::get<int64_t>(*this);
}

bool operator==(const EncodableValue& a, const EncodableValue& b) {
  if (a.index() != b.index()) return false;
  return std::visit(
      [&b](const auto& a_value) {
        using T = std::decay_t<decltype(a_value)>;
        const T& b_value = *std::get_if<T>(&b.variant());
        if constexpr (std::is_same_v<T, CustomEncodableValue>) {
          return a_value == b_value;
        } else if constexpr (std::is_same_v<T, EncodableList>) {
          if (a_value.size() != b_value.size()) return false;
          for (size_t i = 0; i < a_value.size(); ++i) {
            if (a_value[i] != b_value[i]) return false;
          }
          return true;
        } else if constexpr (std::is_same_v<T, EncodableMap>) {
          if (a_value.size() != b_value.size()) return false;
          for (auto ia = a_value.begin(), ib = b_value.begin(); ia != a_value.end(); ++ia, ++ib) {
            if (ia->first != ib->first || ia->second != ib->second) return false;
          }
          return true;
        } else {
          return CompareSameKind(a_value, b_value) == 0;
        }
      },
      a.variant());
}

bool operator<(const EncodableValue& a, const EncodableValue& b) {
  if (a.index() != b.index()) return a.index() < b.index();
  return std::visit(
      [&b](const auto& a_value) {
        using T = std::decay_t<decltype(a_value)>;
        const T& b_value = *std::get_if<T>(&b.variant());
        if constexpr (std::is_same_v<T, CustomEncodableValue>) {
          return a_value < b_value;
        } else {
          return CompareSameKind(a_value, b_value) < 0;
        }
      },
      a.variant());
}

}  // namespace flutter

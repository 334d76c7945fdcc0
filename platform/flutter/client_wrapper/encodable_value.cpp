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

int Compare(const EncodableValue& a, const EncodableValue& b);

// Three-way comparison of two sequences, element by element, then by length. Each element
// pair is compared once, so the cost is linear in the size of the values however deeply they
// nest (two-sided `<` tests would double the work at every level of equal nested lists).
template <typename Sequence, typename CompareElements>
int CompareSequences(const Sequence& a, const Sequence& b, CompareElements compare) {
  auto ia = a.begin();
  auto ib = b.begin();
  for (; ia != a.end() && ib != b.end(); ++ia, ++ib) {
    int order = compare(*ia, *ib);
    if (order != 0) return order;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// Three-way comparison of two values of the same kind.
template <typename T>
int CompareSameKind(const T& a, const T& b) {
  if constexpr (std::is_floating_point_v<T>) {
    return CompareFloat(a, b);
  } else if constexpr (std::is_same_v<T, std::vector<float>> ||
                       std::is_same_v<T, std::vector<double>>) {
    return CompareSequences(a, b, [](auto x, auto y) { return CompareFloat(x, y); });
  } else if constexpr (std::is_same_v<T, std::monostate>) {
    return 0;
  } else if constexpr (std::is_same_v<T, EncodableList>) {
    return CompareSequences(a, b, &Compare);
  } else if constexpr (std::is_same_v<T, EncodableMap>) {
    return CompareSequences(a, b, [](const auto& x, const auto& y) {
      int order = Compare(x.first, y.first);
      return order != 0 ? order : Compare(x.second, y.second);
    });
  } else if constexpr (std::is_same_v<T, std::string>) {
    int order = a.compare(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
  } else {
    // Scalars, integer lists and custom values (whose `<` is a leaf comparison).
    if (a < b) return -1;
    if (b < a) return 1;
    return 0;
  }
}

int Compare(const EncodableValue& a, const EncodableValue& b) {
  if (a.index() != b.index()) return a.index() < b.index() ? -1 : 1;
  return std::visit(
      [&b](const auto& a_value) {
        using T = std::decay_t<decltype(a_value)>;
        return CompareSameKind(a_value, *std::get_if<T>(&b.variant()));
      },
      a.variant());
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
  // Map keys are text far more often than not: those are compared without the generic
  // dispatch, in the same byte-wise order.
  if (const auto* a_text = std::get_if<std::string>(&a)) {
    if (const auto* b_text = std::get_if<std::string>(&b)) return *a_text < *b_text;
  }
  return Compare(a, b) < 0;
}

}  // namespace flutter

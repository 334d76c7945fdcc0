#ifndef PLATFORM_FLUTTER_CLIENT_WRAPPER_CUSTOM_ENCODABLE_VALUE_H_
#define PLATFORM_FLUTTER_CLIENT_WRAPPER_CUSTOM_ENCODABLE_VALUE_H_

// Errors: decoders distrust their input (nesting limit, sizes checked before allocating) and
// fail softly; a handler that throws is contained at the messenger.

#include <any>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace flutter {

// A channel value of an application type, held in a `std::any`; a codec extension (a
// serializer derived from StandardCodecSerializer) gives it a wire form. Plain value: copies
// copy the held object.
//
// Comparison: values of different types are ordered by type. Values of one type compare with
// that type's `==` and `<` where it has them. Without `==`, a value equals only itself (the
// same object); without `<`, values of one type are equivalent as map keys.
class CustomEncodableValue {
 public:
  template <typename T,
            typename = std::enable_if_t<!std::is_same_v<std::decay_t<T>, CustomEncodableValue>>>
  explicit CustomEncodableValue(T&& value)  // NOLINT(bugprone-forwarding-reference-overload)
      : value_(std::forward<T>(value)),
        equal_(&Equal<std::decay_t<T>>),
        less_(&Less<std::decay_t<T>>) {}

  // Builds the held T in place from `args`, for a decoder that then reads the object's fields
  // straight into it (see GetIf) instead of building it elsewhere and moving it in.
  template <typename T, typename... Args>
  explicit CustomEncodableValue(std::in_place_type_t<T> type, Args&&... args)
      : value_(type, std::forward<Args>(args)...), equal_(&Equal<T>), less_(&Less<T>) {}

  const std::any& value() const { return value_; }

  // The held object if it is a T, else null; for changing it in place (its type stays).
  template <typename T>
  T* GetIf() {
    return std::any_cast<T>(&value_);
  }
  // Lets `std::any_cast<T>(custom_value)` reach the held object.
  operator const std::any&() const { return value_; }
  const std::type_info& type() const { return value_.type(); }

  friend bool operator==(const CustomEncodableValue& a, const CustomEncodableValue& b);
  friend bool operator!=(const CustomEncodableValue& a, const CustomEncodableValue& b) {
    return !(a == b);
  }
  friend bool operator<(const CustomEncodableValue& a, const CustomEncodableValue& b);

 private:
  template <typename T, typename = void>
  struct HasEqual : std::false_type {};
  template <typename T>
  struct HasEqual<T, std::void_t<decltype(std::declval<const T&>() == std::declval<const T&>())>>
      : std::true_type {};
  template <typename T, typename = void>
  struct HasLess : std::false_type {};
  template <typename T>
  struct HasLess<T, std::void_t<decltype(std::declval<const T&>() < std::declval<const T&>())>>
      : std::true_type {};

  // Both operands hold a T when these are called.
  template <typename T>
  static bool Equal(const CustomEncodableValue& a, const CustomEncodableValue& b) {
    if constexpr (HasEqual<T>::value) {
      return static_cast<bool>(*std::any_cast<T>(&a.value_) == *std::any_cast<T>(&b.value_));
    } else {
      return &a == &b;
    }
  }
  template <typename T>
  static bool Less(const CustomEncodableValue& a, const CustomEncodableValue& b) {
    if constexpr (HasLess<T>::value) {
      return static_cast<bool>(*std::any_cast<T>(&a.value_) < *std::any_cast<T>(&b.value_));
    } else {
      return false;
    }
  }

  std::any value_;
  bool (*equal_)(const CustomEncodableValue&, const CustomEncodableValue&);
  bool (*less_)(const CustomEncodableValue&, const CustomEncodableValue&);
};

}  // namespace flutter

#endif  // PLATFORM_FLUTTER_CLIENT_WRAPPER_CUSTOM_ENCODABLE_VALUE_H_

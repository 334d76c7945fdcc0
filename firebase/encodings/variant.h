#ifndef FIREBASE_ENCODINGS_VARIANT_H_
#define FIREBASE_ENCODINGS_VARIANT_H_

// Errors: a typed access to the wrong kind is misuse, reported as a failed check through the
// support log (Error, then Assert level) with a neutral result; a failed allocation raises
// std::bad_alloc.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace firebase {

// The runtime's dynamically typed value: null, integer, floating, boolean, string, vector, map
// or blob. It carries structured data (the heartbeat payload) on its way to JSON text; the
// conversions to JSON and FlexBuffers live in variant_conversions.h.
//
// A `Variant` owns what it holds by value, except the static kinds: a static string or static
// blob only points at bytes that the caller keeps alive for as long as any copy exists. Copies
// are deep; a moved-from `Variant` is null. One thread at a time may use a value; values
// without shared static bytes are independent of each other.
//
// Typed access to a value of another kind is a misuse reported as a logged assertion (Error,
// then Assert level: under the default log sink the process ends). When the sink lets the
// process go on, the access yields a neutral value of the asked kind (0, 0.0, false, "",
// an empty vector or map, a null blob) and never reads the value as a kind it does not hold.
// Callers check the kind first. Nothing here throws except `std::bad_alloc`.
class Variant {
 public:
  // The kinds; the numbers are part of the contract (log messages and ordering use them).
  enum Type : int32_t {
    kTypeNull = 0,
    kTypeInt64 = 1,
    kTypeDouble = 2,
    kTypeBool = 3,
    kTypeStaticString = 4,
    kTypeMutableString = 5,
    kTypeVector = 6,
    kTypeMap = 7,
    kTypeStaticBlob = 8,
    kTypeMutableBlob = 9,
    kTypeSmallString = 10,
    kMaxTypeValue = kTypeSmallString,
  };

  // Texts of up to this many bytes are stored inside the value (followed by their zero).
  static constexpr size_t kMaxSmallStringSize = 15;

  Variant() { value_.int64_value = 0; }
  template <typename T,
            typename std::enable_if<std::is_integral<T>::value && !std::is_same<T, bool>::value,
                                    int>::type = 0>
  Variant(T value) : type_(kTypeInt64) {  // NOLINT(google-explicit-constructor)
    value_.int64_value = static_cast<int64_t>(value);
  }
  Variant(double value) : type_(kTypeDouble) {  // NOLINT(google-explicit-constructor)
    value_.double_value = value;
  }
  Variant(bool value) : type_(kTypeBool) {  // NOLINT(google-explicit-constructor)
    value_.int64_value = 0;
    value_.bool_value = value;
  }
  // Copies the text (the small form when it is short enough). A null pointer is the empty text.
  Variant(const char* text);         // NOLINT(google-explicit-constructor)
  Variant(const std::string& text);  // NOLINT(google-explicit-constructor)
  // The same, but a text too long for the small form is taken over rather than copied.
  Variant(std::string&& text);                         // NOLINT(google-explicit-constructor)
  Variant(const std::vector<Variant>& elements);       // NOLINT(google-explicit-constructor)
  Variant(const std::map<Variant, Variant>& entries);  // NOLINT(google-explicit-constructor)

  // A string that points at `text`, which the caller keeps alive (a literal, typically).
  static Variant FromStaticString(const char* text);
  // A copied string that is never stored in the small form.
  static Variant FromMutableString(const std::string& text);
  // A blob that points at `size` bytes that the caller keeps alive.
  static Variant FromStaticBlob(const void* data, size_t size);
  // A blob holding its own copy of `size` bytes.
  static Variant FromMutableBlob(const void* data, size_t size);
  static Variant EmptyVector();
  static Variant EmptyMap();

  Variant(const Variant& other);
  Variant(Variant&& other) noexcept;
  Variant& operator=(const Variant& other);
  Variant& operator=(Variant&& other) noexcept;
  ~Variant() { Clear(); }

  Type type() const { return type_; }
  // The kind's name as log messages show it ("Int64", "SmallString", ...); "" for no kind.
  static const char* TypeName(Type type);

  bool is_null() const { return type_ == kTypeNull; }
  bool is_int64() const { return type_ == kTypeInt64; }
  bool is_double() const { return type_ == kTypeDouble; }
  bool is_bool() const { return type_ == kTypeBool; }
  bool is_string() const {
    return type_ == kTypeStaticString || type_ == kTypeMutableString || type_ == kTypeSmallString;
  }
  bool is_vector() const { return type_ == kTypeVector; }
  bool is_map() const { return type_ == kTypeMap; }
  bool is_blob() const { return type_ == kTypeStaticBlob || type_ == kTypeMutableBlob; }
  // Integer, floating, boolean or string: the kinds that may be map keys in JSON and
  // FlexBuffers.
  bool is_fundamental_type() const { return is_int64() || is_double() || is_bool() || is_string(); }

  // Releases what the value owns and puts `type`'s empty value in place (0, "", an empty
  // vector...). Setting the kind a value already has only empties it.
  void SetType(Type type);

  // Typed access; see the class comment for a mismatch.
  int64_t int64_value() const;
  double double_value() const;
  bool bool_value() const;
  // The text of any string kind, zero-terminated; `string_size` counts its bytes (a copied
  // string may hold zero bytes inside).
  const char* string_value() const;
  size_t string_size() const;
  const std::vector<Variant>& vector() const;
  std::vector<Variant>& vector();
  const std::map<Variant, Variant>& map() const;
  std::map<Variant, Variant>& map();
  const uint8_t* blob_data() const;
  size_t blob_size() const;

  // Checks that report a logged assertion when the kind is not (or is) `type`.
  [[nodiscard]] bool ExpectType(Type type) const;
  [[nodiscard]] bool ExpectNotType(Type type) const;

  // Conversions into a new value of the named kind (never a failure; see the .cpp for the
  // rules). `AsString` writes integers in decimal and floating values with 16 decimals.
  Variant AsString() const;
  Variant AsInt64() const;
  Variant AsDouble() const;
  Variant AsBool() const;

  // Equality: same kind, or both strings, or both blobs, and equal contents (a NaN equals
  // nothing).
  friend bool operator==(const Variant& a, const Variant& b);
  friend bool operator!=(const Variant& a, const Variant& b) { return !(a == b); }
  // The total order of map keys: by kind class (null, integer, floating, boolean, string,
  // vector, map, blob), then by value (texts byte-wise, containers lexicographically, blobs by
  // size and then bytes). NaN sorts after every other floating value.
  friend bool operator<(const Variant& a, const Variant& b) { return Compare(a, b) < 0; }
  friend bool operator>(const Variant& a, const Variant& b) { return Compare(a, b) > 0; }
  friend bool operator<=(const Variant& a, const Variant& b) { return Compare(a, b) <= 0; }
  friend bool operator>=(const Variant& a, const Variant& b) { return Compare(a, b) >= 0; }

 private:
  struct Blob {
    const uint8_t* data;
    size_t size;
  };
  // The value area: two 64-bit words whatever the kind.
  union Value {
    int64_t int64_value;
    double double_value;
    bool bool_value;
    const char* static_string;
    std::string* mutable_string;
    std::vector<Variant>* vector;
    std::map<Variant, Variant>* map;
    Blob blob;
    char small_string[kMaxSmallStringSize + 1];
  };

  static int Compare(const Variant& a, const Variant& b);
  // The bytes of a string kind, for callers that know the kind (no check, no log line).
  struct Text {
    const char* data;
    size_t size;
  };
  Text StringText() const;

  // Stores a copy of `size` bytes of text, in the small form when `allow_small` and it fits.
  void AssignString(const char* text, size_t size, bool allow_small);
  // Stores the text in the small form; false, and nothing stored, when it does not fit.
  bool AssignSmallString(const char* text, size_t size);
  void AssignMutableBlob(const void* data, size_t size);
  void CopyFrom(const Variant& other);
  void MoveFrom(Variant& other) noexcept;
  // Releases what the value owns and leaves it null.
  void Clear() noexcept;

  Type type_ = kTypeNull;
  Value value_;
};

}  // namespace firebase

#endif  // FIREBASE_ENCODINGS_VARIANT_H_

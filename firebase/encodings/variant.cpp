/*
 * Holds one value of changing kind: `type_` says which member of the value area `value_` is in
 * use, and mutable strings, vectors, maps and mutable blobs own heap memory that Clear releases.
 * The constructors and factories start from a null value and fill it. AssignString,
 * AssignMutableBlob, CopyFrom and MoveFrom overwrite the value area without releasing it, so they
 * may only run on a value that owns nothing. Typed accessors never convert: on a mismatch they log
 * and give a neutral result, while the As functions convert. Equality and Compare both treat the
 * string kinds as one and the blob kinds as one.
 */
#include "firebase/encodings/variant.h"

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/no_destructor.h"
#include "firebase/support/log_hook.h"

namespace firebase {
namespace {

// With 64-bit pointers this is 16 >= 8 + 8, an exact fit.
static_assert(sizeof(int64_t) * 2 >= sizeof(std::string*) + sizeof(size_t),
              "a blob's pointer and size fit the two-word value area");

// Indexed by kind number and ended by an empty entry; the source of every kind name in logs.
const char* const kTypeNames[] = {
    "Null",   "Int64", "Double",     "Bool",        "StaticString", "MutableString",
    "Vector", "Map",   "StaticBlob", "MutableBlob", "SmallString",  "",
};

// The text the expression checks log, as the kind checks read in their source.
const char kExpectTypeExpression[] = "this->type_ == static_cast<InternalType>(type)";
const char kExpectNotTypeExpression[] = "this->type_ != static_cast<InternalType>(type)";

// Order of the kind classes: every string kind is one class, and so is every blob kind.
int TypeClass(Variant::Type type) {
  // 4 and 8 are the numbers of the static string and the static blob, so a merged class cannot
  // collide with another kind's own number. A small string, kind 10, thus sorts between Bool (3)
  // and Vector (6).
  switch (type) {
    case Variant::kTypeStaticString:
    case Variant::kTypeMutableString:
    case Variant::kTypeSmallString:
      return 4;
    case Variant::kTypeStaticBlob:
    case Variant::kTypeMutableBlob:
      return 8;
    default:
      return static_cast<int>(type);
  }
}

// Uses only operator<. Two values of which neither is smaller count as equal, which would also
// make a NaN equal to every number; CompareDoubles therefore deals with NaN before it comes here.
template <typename T>
int CompareValues(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Numeric order, made total for map keys: every NaN sorts after every number and all NaNs are
// equivalent, so a NaN key cannot break the map's ordering.
int CompareDoubles(double a, double b) {
  bool a_nan = std::isnan(a);
  bool b_nan = std::isnan(b);
  // Compares the two flags, and false sorts before true: NaN against 1.0 gives 1, NaN against NaN
  // gives 0.
  if (a_nan || b_nan) return CompareValues(a_nan, b_nan);
  return CompareValues(a, b);
}

// Bytes compare as unsigned values, and if one text starts with the other, the shorter comes
// first: "ab" before "abc".
int CompareBytes(const void* a, size_t a_size, const void* b, size_t b_size) {
  size_t common = a_size < b_size ? a_size : b_size;
  // An empty blob has a null pointer, which memcmp must not be given even for a length of 0.
  int result = common == 0 ? 0 : std::memcmp(a, b, common);
  if (result != 0) return result < 0 ? -1 : 1;
  return CompareValues(a_size, b_size);
}

// Neutral results of a mismatched typed access. The mutable containers are per thread and
// emptied on every such access, so a caller that writes into one changes nothing shared.
template <typename T>
const T& EmptyConstant() {
  // Never destroyed, so a reference to it stays usable while the program shuts down. All threads
  // can share it because it is handed out as const.
  static base::NoDestructor<T> empty;
  return *empty;
}

// One object per thread and type: a second mismatch on the same thread returns the same container
// and empties what was written through the first reference.
template <typename T>
T& EmptyScratch() {
  thread_local T scratch;
  scratch.clear();
  return scratch;
}

}  // namespace

// Delegating to Variant() makes the value null before anything is assigned. If an allocation then
// throws, the destructor finds a null value, because the kind is set only after the allocation. A
// null pointer counts as an empty text.
Variant::Variant(const char* text) : Variant() {
  if (text == nullptr) text = "";
  AssignString(text, std::strlen(text), true);
}

Variant::Variant(const std::string& text) : Variant() {
  AssignString(text.data(), text.size(), true);
}

Variant::Variant(std::string&& text) : Variant() {
  // A text that fits the small form is copied, and the caller's string keeps its contents; only a
  // longer one is moved from.
  if (AssignSmallString(text.data(), text.size())) return;
  value_.mutable_string = new std::string(std::move(text));
  type_ = kTypeMutableString;
}

Variant::Variant(const std::vector<Variant>& elements) : Variant() {
  value_.vector = new std::vector<Variant>(elements);
  type_ = kTypeVector;
}

Variant::Variant(const std::map<Variant, Variant>& entries) : Variant() {
  value_.map = new std::map<Variant, Variant>(entries);
  type_ = kTypeMap;
}

// Keeps only the pointer, and so do copies of the value, so the text must outlive them all. It
// must also stay unchanged, since its length is measured anew on each use.
Variant Variant::FromStaticString(const char* text) {
  Variant result;
  result.type_ = kTypeStaticString;
  result.value_.static_string = text != nullptr ? text : "";
  return result;
}

Variant Variant::FromMutableString(const std::string& text) {
  Variant result;
  // Refusing the small form guarantees the mutable kind even for a short text. A copy of this
  // value may still become a small string, since CopyFrom allows it.
  result.AssignString(text.data(), text.size(), false);
  return result;
}

// The bytes are not copied and must outlive the value and its copies.
Variant Variant::FromStaticBlob(const void* data, size_t size) {
  Variant result;
  result.type_ = kTypeStaticBlob;
  // A null pointer and a size of 0 each lead to the same pair, null and 0, so the stored pointer
  // is null exactly when the size is 0.
  result.value_.blob.data = size == 0 ? nullptr : static_cast<const uint8_t*>(data);
  result.value_.blob.size = result.value_.blob.data == nullptr ? 0 : size;
  return result;
}

Variant Variant::FromMutableBlob(const void* data, size_t size) {
  Variant result;
  // Null data is taken as size 0, so that AssignMutableBlob does not read from a null pointer.
  result.AssignMutableBlob(data, data == nullptr ? 0 : size);
  return result;
}

Variant Variant::EmptyVector() {
  Variant result;
  result.SetType(kTypeVector);
  return result;
}

Variant Variant::EmptyMap() {
  Variant result;
  result.SetType(kTypeMap);
  return result;
}

Variant::Variant(const Variant& other) : Variant() { CopyFrom(other); }

Variant::Variant(Variant&& other) noexcept : Variant() { MoveFrom(other); }

Variant& Variant::operator=(const Variant& other) {
  if (this != &other) {
    // Copy first: `other` may live inside this value (an element of its vector).
    Variant copy(other);
    // By now the copy exists. If making it throws, this value has not been touched. The old
    // contents must go before MoveFrom, which would overwrite the pointer to them.
    Clear();
    MoveFrom(copy);
  }
  return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
  if (this != &other) {
    // Take `other` over before releasing: it may live inside this value.
    Variant taken;
    taken.MoveFrom(other);
    // Example: a vector value is assigned its own first element by move. `taken` holds the
    // element's contents by now and the element is null, so deleting the vector does not destroy
    // them.
    Clear();
    MoveFrom(taken);
  }
  return *this;
}

const char* Variant::TypeName(Type type) {
  // A number that is no kind gets the empty entry at the end of the table, so a log message can
  // always be built.
  if (type < kTypeNull || type > kMaxTypeValue) return kTypeNames[kMaxTypeValue + 1];
  return kTypeNames[type];
}

// Precondition: this value owns nothing. The size is passed on explicitly, so zero bytes inside
// the text survive in the mutable form.
void Variant::AssignString(const char* text, size_t size, bool allow_small) {
  if (allow_small && AssignSmallString(text, size)) return;
  value_.mutable_string = new std::string(text, size);
  type_ = kTypeMutableString;
}

// On false nothing has been changed, so the caller can go on to allocate a string.
bool Variant::AssignSmallString(const char* text, size_t size) {
  // The small form has no room for a length, so a text with a zero byte inside is copied.
  if (size > kMaxSmallStringSize || std::memchr(text, '\0', size) != nullptr) return false;
  // Clearing the whole array first provides the terminator: string_value hands the array out as a
  // C string, and its length is found with strlen.
  std::memset(value_.small_string, 0, sizeof(value_.small_string));
  std::memcpy(value_.small_string, text, size);
  type_ = kTypeSmallString;
  return true;
}

// Makes a copy that this value owns until Clear. An empty blob allocates nothing and holds null,
// which delete[] accepts.
void Variant::AssignMutableBlob(const void* data, size_t size) {
  uint8_t* bytes = nullptr;
  if (size > 0) {
    bytes = new uint8_t[size];
    std::memcpy(bytes, data, size);
  }
  value_.blob.data = bytes;
  value_.blob.size = size;
  type_ = kTypeMutableBlob;
}

// Makes a deep copy for the kinds that own memory; this value must own nothing beforehand. The
// kind may change on the way: a mutable string that fits is copied as a small string, and the two
// still compare equal.
void Variant::CopyFrom(const Variant& other) {
  switch (other.type_) {
    case kTypeMutableString:
      AssignString(other.value_.mutable_string->data(), other.value_.mutable_string->size(), true);
      break;
    case kTypeVector:
      // Copies each element through the copy constructor, and so descends through nested vectors
      // and maps.
      value_.vector = new std::vector<Variant>(*other.value_.vector);
      type_ = kTypeVector;
      break;
    case kTypeMap:
      value_.map = new std::map<Variant, Variant>(*other.value_.map);
      type_ = kTypeMap;
      break;
    case kTypeMutableBlob:
      AssignMutableBlob(other.value_.blob.data, other.value_.blob.size);
      break;
    default:
      // Scalars, static pointers and the small string live entirely in the value area.
      value_ = other.value_;
      type_ = other.type_;
      break;
  }
}

// Takes over pointers without allocating, which is why it can be noexcept. Whatever this value
// owned before must already be released.
void Variant::MoveFrom(Variant& other) noexcept {
  value_ = other.value_;
  type_ = other.type_;
  // Without this reset both values would own the same memory, and it would be deleted twice.
  other.type_ = kTypeNull;
  other.value_.int64_value = 0;
}

// Static strings and blobs fall under default because their memory belongs to someone else. The
// value is null afterwards, so a second call does nothing.
void Variant::Clear() noexcept {
  switch (type_) {
    case kTypeMutableString:
      delete value_.mutable_string;
      break;
    case kTypeVector:
      delete value_.vector;
      break;
    case kTypeMap:
      delete value_.map;
      break;
    case kTypeMutableBlob:
      delete[] value_.blob.data;
      break;
    default:
      break;
  }
  type_ = kTypeNull;
  value_.int64_value = 0;
}

// Gives the value the requested kind with empty or zero contents, whatever it held before.
void Variant::SetType(Type type) {
  if (type == type_) {
    // These three kinds keep their object and only empty it, so a reference obtained earlier from
    // vector() or map() still refers to this value's container. The remaining kinds go through
    // Clear below.
    switch (type) {
      case kTypeMutableString:
        value_.mutable_string->clear();
        return;
      case kTypeVector:
        value_.vector->clear();
        return;
      case kTypeMap:
        value_.map->clear();
        return;
      default:
        break;
    }
  }
  // Leaves the value null while the new contents are made, so an allocation that throws below
  // leaves a valid null value.
  Clear();
  switch (type) {
    case kTypeInt64:
      value_.int64_value = 0;
      break;
    case kTypeDouble:
      value_.double_value = 0.0;
      break;
    case kTypeBool:
      value_.bool_value = false;
      break;
    case kTypeStaticString:
      value_.static_string = "";
      break;
    case kTypeMutableString:
      value_.mutable_string = new std::string();
      break;
    case kTypeVector:
      value_.vector = new std::vector<Variant>();
      break;
    case kTypeMap:
      value_.map = new std::map<Variant, Variant>();
      break;
    case kTypeStaticBlob:
    case kTypeMutableBlob:
      value_.blob.data = nullptr;
      value_.blob.size = 0;
      break;
    case kTypeSmallString:
      std::memset(value_.small_string, 0, sizeof(value_.small_string));
      break;
    default:
      // Null, or a number that is no kind: the value stays null.
      return;
  }
  // Set last, when the value area already matches the new kind.
  type_ = type;
}

// A mismatch is logged with both kind names, and the accessors use the result to choose between
// the stored value and a neutral one.
bool Variant::ExpectType(Type type) const {
  return SupportCheckMessage(type_ == type, kExpectTypeExpression,
                             "Expected Variant to be of type %s, but it was of type %s.",
                             TypeName(type), TypeName(type_));
}

bool Variant::ExpectNotType(Type type) const {
  return SupportCheckMessage(type_ != type, kExpectNotTypeExpression,
                             "Expected Variant to NOT be of type %s, but it is.", TypeName(type));
}

// Does not convert: a double 3.0 is a mismatch and gives 0 here, whereas AsInt64 gives 3.
int64_t Variant::int64_value() const { return ExpectType(kTypeInt64) ? value_.int64_value : 0; }

double Variant::double_value() const { return ExpectType(kTypeDouble) ? value_.double_value : 0.0; }

bool Variant::bool_value() const { return ExpectType(kTypeBool) ? value_.bool_value : false; }

// For mutable and small strings the pointer leads into this value, so it must not be used after
// the value changes or is destroyed.
const char* Variant::string_value() const {
  if (!SupportCheckMessage(is_string(), "is_string()",
                           "Expected Variant to be a String, but it was of type %s.",
                           TypeName(type_))) {
    return "";
  }
  switch (type_) {
    case kTypeStaticString:
      return value_.static_string;
    case kTypeMutableString:
      return value_.mutable_string->c_str();
    default:
      return value_.small_string;
  }
}

// The mutable form knows its size and counts zero bytes inside the text; the other two forms end
// at the first zero.
size_t Variant::string_size() const {
  if (!SupportCheckMessage(is_string(), "is_string()",
                           "Expected Variant to be a String, but it was of type %s.",
                           TypeName(type_))) {
    return 0;
  }
  switch (type_) {
    case kTypeStaticString:
      return std::strlen(value_.static_string);
    case kTypeMutableString:
      return value_.mutable_string->size();
    default:
      return std::strlen(value_.small_string);
  }
}

const std::vector<Variant>& Variant::vector() const {
  if (!ExpectType(kTypeVector)) return EmptyConstant<std::vector<Variant>>();
  return *value_.vector;
}

std::vector<Variant>& Variant::vector() {
  // What a caller adds after a mismatch does not reach this value: adding an element to the
  // vector() of an integer leaves the integer as it was.
  if (!ExpectType(kTypeVector)) return EmptyScratch<std::vector<Variant>>();
  return *value_.vector;
}

const std::map<Variant, Variant>& Variant::map() const {
  if (!ExpectType(kTypeMap)) return EmptyConstant<std::map<Variant, Variant>>();
  return *value_.map;
}

std::map<Variant, Variant>& Variant::map() {
  if (!ExpectType(kTypeMap)) return EmptyScratch<std::map<Variant, Variant>>();
  return *value_.map;
}

// Null is also the normal answer for an empty blob, so it does not tell a mismatch from an empty
// one; the kind has to be checked for that.
const uint8_t* Variant::blob_data() const {
  if (!SupportCheckMessage(is_blob(), "is_blob()",
                           "Expected Variant to be a Blob, but it was of type %s.",
                           TypeName(type_))) {
    return nullptr;
  }
  return value_.blob.data;
}

size_t Variant::blob_size() const {
  if (!SupportCheckMessage(is_blob(), "is_blob()",
                           "Expected Variant to be a Blob, but it was of type %s.",
                           TypeName(type_))) {
    return 0;
  }
  return value_.blob.size;
}

Variant Variant::AsString() const {
  switch (type_) {
    case kTypeInt64:
      return Variant(std::to_string(value_.int64_value));
    case kTypeDouble: {
      // "%.16f" of a large value runs to hundreds of digits: measure, then format.
      int size = std::snprintf(nullptr, 0, "%.16f", value_.double_value);
      if (size < 0) return FromStaticString("");
      // snprintf returns the length without the terminator but writes one, hence the extra byte,
      // which the resize below removes. 1.5 becomes "1.5000000000000000".
      std::string text(static_cast<size_t>(size) + 1, '\0');
      std::snprintf(&text[0], text.size(), "%.16f", value_.double_value);
      text.resize(static_cast<size_t>(size));
      return Variant(text);
    }
    case kTypeBool:
      return FromStaticString(value_.bool_value ? "true" : "false");
    case kTypeStaticString:
    case kTypeMutableString:
    case kTypeSmallString:
      return *this;
    // Null, vectors, maps and blobs have no text form here and give an empty string.
    default:
      return FromStaticString("");
  }
}

Variant Variant::AsInt64() const {
  switch (type_) {
    case kTypeInt64:
      return *this;
    case kTypeDouble: {
      // Truncated toward zero; values beyond the integer range (and NaN, as 0) are clamped,
      // since converting them directly has no defined result.
      double value = value_.double_value;
      if (std::isnan(value)) return Variant(0);
      // The limit is 2 to the power 63, which a double holds exactly, while INT64_MAX is not
      // representable; hence >= here. The lower limit is itself a valid integer, so only values
      // below it are clamped. -2.7 becomes -2.
      if (value >= 9223372036854775808.0) return Variant(INT64_MAX);
      if (value < -9223372036854775808.0) return Variant(INT64_MIN);
      return Variant(static_cast<int64_t>(value));
    }
    case kTypeBool:
      return Variant(value_.bool_value ? 1 : 0);
    case kTypeStaticString:
    case kTypeMutableString:
    case kTypeSmallString: {
      // Parsed as the 32-bit `long` of the Windows runtime: the leading decimal part, clamped
      // to that type's range, 0 when there is none.
      long long parsed = std::strtoll(string_value(), nullptr, 10);
      if (parsed > INT32_MAX) parsed = INT32_MAX;
      if (parsed < INT32_MIN) parsed = INT32_MIN;
      return Variant(static_cast<int64_t>(parsed));
    }
    default:
      return Variant(0);
  }
}

Variant Variant::AsDouble() const {
  switch (type_) {
    case kTypeInt64:
      // Integers beyond 2 to the power 53 may be rounded: 9007199254740993 becomes
      // 9007199254740992.
      return Variant(static_cast<double>(value_.int64_value));
    case kTypeDouble:
      return *this;
    case kTypeBool:
      return Variant(value_.bool_value ? 1.0 : 0.0);
    case kTypeStaticString:
    case kTypeMutableString:
    case kTypeSmallString:
      // Reads the leading number and ignores the rest, so "1.5x" gives 1.5; a text without one
      // gives 0.0.
      return Variant(std::strtod(string_value(), nullptr));
    default:
      return Variant(0.0);
  }
}

Variant Variant::AsBool() const {
  switch (type_) {
    case kTypeNull:
      return Variant(false);
    case kTypeInt64:
      return Variant(value_.int64_value != 0);
    case kTypeDouble:
      // NaN differs from 0.0 and so counts as true.
      return Variant(value_.double_value != 0.0);
    case kTypeBool:
      return *this;
    case kTypeStaticString:
    case kTypeMutableString:
    case kTypeSmallString: {
      size_t size = string_size();
      // Only the empty text and exactly "false" are false; "0" and "False" are true. Testing the
      // size first makes sure that there are five bytes to compare.
      return Variant(size != 0 && !(size == 5 && std::memcmp(string_value(), "false", 5) == 0));
    }
    case kTypeVector:
      return Variant(!value_.vector->empty());
    case kTypeMap:
      return Variant(!value_.map->empty());
    // Only the two blob kinds get here, so reading the blob member is valid.
    default:
      return Variant(value_.blob.size != 0);
  }
}

// Kinds are not converted, so the integer 1 and the double 1.0 are unequal, while the same text in
// two string forms is equal.
bool operator==(const Variant& a, const Variant& b) {
  if (TypeClass(a.type_) != TypeClass(b.type_)) return false;
  switch (a.type_) {
    case Variant::kTypeNull:
      return true;
    case Variant::kTypeInt64:
      return a.value_.int64_value == b.value_.int64_value;
    case Variant::kTypeDouble:
      // Follows ordinary floating-point rules, so a NaN is unequal even to itself, whereas Compare
      // returns 0 for two NaNs. Code that needs the map's idea of equal keys must use Compare.
      return a.value_.double_value == b.value_.double_value;
    case Variant::kTypeBool:
      return a.value_.bool_value == b.value_.bool_value;
    case Variant::kTypeVector:
      return *a.value_.vector == *b.value_.vector;
    case Variant::kTypeMap:
      // The sizes must be compared first: this form of std::equal takes no end for the second map
      // and would run past it if that map were shorter.
      return a.value_.map->size() == b.value_.map->size() &&
             std::equal(a.value_.map->begin(), a.value_.map->end(), b.value_.map->begin());
    case Variant::kTypeStaticBlob:
    case Variant::kTypeMutableBlob:
      if (a.value_.blob.size != b.value_.blob.size) return false;
      // Covers static blobs that share memory, and two empty blobs, whose pointers are both null.
      if (a.value_.blob.data == b.value_.blob.data) return true;
      return CompareBytes(a.value_.blob.data, a.value_.blob.size, b.value_.blob.data,
                          b.value_.blob.size) == 0;
    default: {
      Variant::Text x = a.StringText();
      Variant::Text y = b.StringText();
      return CompareBytes(x.data, x.size, y.data, y.size) == 0;
    }
  }
}

// Returns -1, 0 or 1. The class decides before the value does, so every integer sorts before every
// double, even 5 before 1.0.
int Variant::Compare(const Variant& a, const Variant& b) {
  int a_class = TypeClass(a.type_);
  int b_class = TypeClass(b.type_);
  if (a_class != b_class) return CompareValues(a_class, b_class);
  switch (a.type_) {
    case kTypeNull:
      return 0;
    case kTypeInt64:
      return CompareValues(a.value_.int64_value, b.value_.int64_value);
    case kTypeDouble:
      return CompareDoubles(a.value_.double_value, b.value_.double_value);
    case kTypeBool:
      return CompareValues(a.value_.bool_value, b.value_.bool_value);
    case kTypeVector: {
      const std::vector<Variant>& x = *a.value_.vector;
      const std::vector<Variant>& y = *b.value_.vector;
      // The first differing element decides, and length counts only if one vector starts with the
      // other: [1, 5] comes before [2], and [1] before [1, 5].
      for (size_t i = 0; i < x.size() && i < y.size(); ++i) {
        int result = Compare(x[i], y[i]);
        if (result != 0) return result;
      }
      return CompareValues(x.size(), y.size());
    }
    case kTypeMap: {
      auto x = a.value_.map->begin();
      auto y = b.value_.map->begin();
      // Walks both maps in key order. At each step the keys are compared before the values, and
      // the number of entries matters only when one map runs out without a difference.
      for (; x != a.value_.map->end() && y != b.value_.map->end(); ++x, ++y) {
        int result = Compare(x->first, y->first);
        if (result == 0) result = Compare(x->second, y->second);
        if (result != 0) return result;
      }
      return CompareValues(a.value_.map->size(), b.value_.map->size());
    }
    case kTypeStaticBlob:
    case kTypeMutableBlob:
      // Blobs sort by size before content, unlike strings: the single byte FF comes before the two
      // bytes 00 00, while the text "b" comes after "aa".
      if (a.value_.blob.size != b.value_.blob.size) {
        return CompareValues(a.value_.blob.size, b.value_.blob.size);
      }
      return CompareBytes(a.value_.blob.data, a.value_.blob.size, b.value_.blob.data,
                          b.value_.blob.size);
    default: {
      Text x = a.StringText();
      Text y = b.StringText();
      return CompareBytes(x.data, x.size, y.data, y.size);
    }
  }
}

// Gives pointer and length without copying, for both comparisons. It does not check the kind, so
// callers must have established that this is a string; any other kind would be read as a small
// string. The pointer is valid only while the value stays unchanged.
Variant::Text Variant::StringText() const {
  switch (type_) {
    case kTypeStaticString:
      return {value_.static_string, std::strlen(value_.static_string)};
    case kTypeMutableString:
      return {value_.mutable_string->data(), value_.mutable_string->size()};
    default:
      return {value_.small_string, std::strlen(value_.small_string)};
  }
}

}  // namespace firebase

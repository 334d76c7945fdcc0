#include "firebase/encodings/variant_conversions.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <system_error>
#include <utility>

#include "firebase/support/log_hook.h"
#include "flatbuffers/util.h"

namespace firebase {
namespace {

const char kBlobsNotSupported[] = "Variants containing blobs are not supported.";
const char kNonFundamentalKey[] = "Variants of non-fundamental types may not be used as map keys.";
const char kZeroInFlexBufferKey[] =
    "Map keys with a zero byte inside may not be used in flexbuffers.";

bool CheckDepth(int depth, const char* what) {
  if (depth <= kMaxVariantNestingDepth) return true;
  SupportLog(kSupportLogError, "%s nested deeper than %d levels are not supported.", what,
             kMaxVariantNestingDepth);
  return false;
}

// The text of a map key, or false (logged) when the key's kind cannot be one.
bool KeyText(const Variant& key, Variant* text) {
  if (!key.is_fundamental_type()) {
    SupportLog(kSupportLogError, "%s", kNonFundamentalKey);
    return false;
  }
  *text = key.AsString();
  return true;
}

// The bytes at the start of some text: a well-formed UTF-8 sequence (RFC 3629), or, when they
// are not one, its maximal subpart (at least one byte) that stands for one U+FFFD.
struct Utf8Sequence {
  size_t length;
  bool valid;
};

Utf8Sequence ReadUtf8Sequence(const char* text, size_t available) {
  const auto byte = [text](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {1, true};
  // The continuation bytes needed, and the range of the first one, which rules out overlong
  // forms, surrogates and code points beyond U+10FFFF.
  size_t needed = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {1, false};
  }
  for (size_t i = 1; i <= needed; ++i) {
    if (i >= available || byte(i) < low || byte(i) > high) return {i, false};
    low = 0x80;
    high = 0xBF;
  }
  return {needed + 1, true};
}

bool IsUtf8(const char* text, size_t size) {
  for (size_t i = 0; i < size;) {
    Utf8Sequence sequence = ReadUtf8Sequence(text + i, size - i);
    if (!sequence.valid) return false;
    i += sequence.length;
  }
  return true;
}

// `text` with each maximal subpart that is not UTF-8 replaced by U+FFFD, the Unicode
// standard's recommended practice.
std::string RepairUtf8(const char* text, size_t size) {
  std::string repaired;
  repaired.reserve(size + 8);
  for (size_t i = 0; i < size;) {
    Utf8Sequence sequence = ReadUtf8Sequence(text + i, size - i);
    if (sequence.valid) {
      repaired.append(text + i, sequence.length);
    } else {
      repaired += "\xEF\xBF\xBD";
    }
    i += sequence.length;
  }
  return repaired;
}

void AppendEscaped(const Variant& text, std::string* out) {
  // JSON text is UTF-8 (RFC 8259), so bytes that are not are written as U+FFFD rather than as
  // escapes that no JSON reader knows. On UTF-8 the escaper cannot fail.
  const char* bytes = text.string_value();
  size_t size = text.string_size();
  std::string repaired;
  if (!IsUtf8(bytes, size)) {
    repaired = RepairUtf8(bytes, size);
    bytes = repaired.c_str();
    size = repaired.size();
  }
  flatbuffers::EscapeString(bytes, size, out, /*allow_non_utf8=*/false, /*natural_utf8=*/false);
}

void AppendDouble(double value, std::string* out) {
  // JSON has no words for infinities and NaN.
  if (!std::isfinite(value)) {
    *out += "null";
    return;
  }
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%.17g", value);
  *out += buffer;
}

class JsonWriter {
 public:
  JsonWriter(bool pretty, std::string* out) : pretty_(pretty), out_(out) {}

  bool Write(const Variant& value, const std::string& indentation, int depth) {
    switch (value.type()) {
      case Variant::kTypeNull:
        *out_ += "null";
        return true;
      case Variant::kTypeInt64:
        *out_ += std::to_string(value.int64_value());
        return true;
      case Variant::kTypeDouble:
        AppendDouble(value.double_value(), out_);
        return true;
      case Variant::kTypeBool:
        *out_ += value.bool_value() ? "true" : "false";
        return true;
      case Variant::kTypeStaticString:
      case Variant::kTypeMutableString:
      case Variant::kTypeSmallString:
        AppendEscaped(value, out_);
        return true;
      case Variant::kTypeVector:
        return WriteVector(value.vector(), indentation, depth + 1);
      case Variant::kTypeMap:
        return WriteMap(value.map(), indentation, depth + 1);
      default:
        SupportLog(kSupportLogError, "%s", kBlobsNotSupported);
        return false;
    }
  }

 private:
  bool WriteVector(const std::vector<Variant>& elements, const std::string& indentation,
                   int depth) {
    if (!CheckDepth(depth, "Variants")) return false;
    std::string inner = indentation + "  ";
    *out_ += '[';
    for (size_t i = 0; i < elements.size(); ++i) {
      if (i > 0) *out_ += ',';
      NewLine(inner);
      if (!Write(elements[i], inner, depth)) return false;
    }
    if (!elements.empty()) NewLine(indentation);
    *out_ += ']';
    return true;
  }

  bool WriteMap(const std::map<Variant, Variant>& entries, const std::string& indentation,
                int depth) {
    if (!CheckDepth(depth, "Variants")) return false;
    std::string inner = indentation + "  ";
    *out_ += '{';
    bool first = true;
    for (const auto& entry : entries) {
      Variant key;
      if (!KeyText(entry.first, &key)) return false;
      if (!first) *out_ += ',';
      first = false;
      NewLine(inner);
      AppendEscaped(key, out_);
      *out_ += pretty_ ? ": " : ":";
      if (!Write(entry.second, inner, depth)) return false;
    }
    if (!entries.empty()) NewLine(indentation);
    *out_ += '}';
    return true;
  }

  void NewLine(const std::string& indentation) {
    if (!pretty_) return;
    *out_ += '\n';
    *out_ += indentation;
  }

  bool pretty_;
  std::string* out_;
};

// FlexBuffers keys are zero-terminated, so a key with a zero byte inside would come back cut
// short, and could collide with another key.
bool CheckFlexBufferKey(const Variant& key) {
  if (std::memchr(key.string_value(), '\0', key.string_size()) == nullptr) return true;
  SupportLog(kSupportLogError, "%s", kZeroInFlexBufferKey);
  return false;
}

// `depth` counts the containers around `value`. A string is stored as a vector of bytes, which
// the FlexBuffers verifier counts as one more level: so does this encoder, so that whatever it
// makes passes the verifier with its default depth (kMaxVariantNestingDepth).
bool Encode(const Variant& value, int depth, flexbuffers::Builder* builder) {
  switch (value.type()) {
    case Variant::kTypeNull:
      builder->Null();
      return true;
    case Variant::kTypeInt64:
      builder->Int(value.int64_value());
      return true;
    case Variant::kTypeDouble: {
      double number = value.double_value();
      float narrow = static_cast<float>(number);
      if (static_cast<double>(narrow) == number) {
        builder->Float(narrow);
      } else {
        builder->Double(number);
      }
      return true;
    }
    case Variant::kTypeBool:
      builder->Bool(value.bool_value());
      return true;
    case Variant::kTypeStaticString:
    case Variant::kTypeMutableString:
    case Variant::kTypeSmallString:
      if (!CheckDepth(depth + 1, "Variants")) return false;
      builder->String(value.string_value(), value.string_size());
      return true;
    case Variant::kTypeVector: {
      if (!CheckDepth(depth + 1, "Variants")) return false;
      size_t start = builder->StartVector();
      for (const Variant& element : value.vector()) {
        if (!Encode(element, depth + 1, builder)) return false;
      }
      builder->EndVector(start, /*typed=*/false, /*fixed=*/false);
      return true;
    }
    case Variant::kTypeMap: {
      if (!CheckDepth(depth + 1, "Variants")) return false;
      size_t start = builder->StartMap();
      for (const auto& entry : value.map()) {
        Variant key;
        if (!KeyText(entry.first, &key) || !CheckFlexBufferKey(key)) return false;
        builder->Key(key.string_value(), key.string_size());
        if (!Encode(entry.second, depth + 1, builder)) return false;
      }
      builder->EndMap(start);
      return true;
    }
    default:
      SupportLog(kSupportLogError, "%s", kBlobsNotSupported);
      return false;
  }
}

class FlexBufferDecoder {
 public:
  FlexBufferDecoder() = default;
  // Checks every key against the buffer `[begin, begin + size)`.
  FlexBufferDecoder(const uint8_t* begin, size_t size)
      : begin_(reinterpret_cast<uintptr_t>(begin)), end_(begin_ + size) {}

  // Null when any part of the value is nested too deep or the buffer turned out malformed.
  Variant DecodeRoot(const flexbuffers::Reference& reference) {
    Variant result = Decode(reference, 0);
    return stopped() ? Variant() : result;
  }

  bool malformed() const { return malformed_; }

 private:
  Variant Decode(const flexbuffers::Reference& reference, int depth) {
    if (stopped()) return Variant();
    flexbuffers::Type type = reference.GetType();
    switch (type) {
      case flexbuffers::FBT_NULL:
        return Variant();
      case flexbuffers::FBT_INT:
      case flexbuffers::FBT_INDIRECT_INT:
        return Variant(reference.AsInt64());
      case flexbuffers::FBT_UINT:
      case flexbuffers::FBT_INDIRECT_UINT:
        return Variant(static_cast<int64_t>(reference.AsUInt64()));
      case flexbuffers::FBT_FLOAT:
      case flexbuffers::FBT_INDIRECT_FLOAT:
        return Variant(reference.AsDouble());
      case flexbuffers::FBT_BOOL:
        return Variant(reference.AsBool());
      case flexbuffers::FBT_KEY:
        // Read as a value (alone, or in a typed vector of keys), a key becomes a string, which
        // the encoder counts as one level more: so does this decoder, or a value it accepts
        // could not be encoded again.
        if (!Enter(depth + 1)) return Variant();
        return Variant(ReadKey(reference.AsKey()));
      case flexbuffers::FBT_STRING: {
        // One level more, as for the encoder.
        if (!Enter(depth + 1)) return Variant();
        flexbuffers::String text = reference.AsString();
        return Variant(std::string(text.c_str(), text.size()));
      }
      case flexbuffers::FBT_MAP:
        return DecodeMap(reference.AsMap(), depth + 1);
      case flexbuffers::FBT_VECTOR:
        return DecodeElements(reference.AsVector(), reference.AsVector().size(), depth + 1);
      case flexbuffers::FBT_BLOB:
        SupportLog(kSupportLogError, "Flexbuffers containing blobs are not supported.");
        return Variant();
      default:
        if (flexbuffers::IsTypedVector(type)) {
          flexbuffers::TypedVector elements = reference.AsTypedVector();
          return DecodeElements(elements, elements.size(), depth + 1);
        }
        if (flexbuffers::IsFixedTypedVector(type)) {
          flexbuffers::FixedTypedVector elements = reference.AsFixedTypedVector();
          return DecodeElements(elements, elements.size(), depth + 1);
        }
        SupportLog(kSupportLogError, "Unknown or unsupported flexbuffer type: %d",
                   static_cast<int>(type));
        return Variant();
    }
  }

  template <typename Elements>
  Variant DecodeElements(const Elements& elements, size_t size, int depth) {
    if (!Enter(depth)) return Variant();
    Variant result = Variant::EmptyVector();
    std::vector<Variant>& vector = result.vector();
    vector.reserve(size);
    for (size_t i = 0; i < size && !stopped(); ++i) {
      vector.push_back(Decode(elements[i], depth));
    }
    return result;
  }

  Variant DecodeMap(const flexbuffers::Map& map, int depth) {
    if (!Enter(depth)) return Variant();
    Variant result = Variant::EmptyMap();
    flexbuffers::TypedVector keys = map.Keys();
    flexbuffers::Vector values = map.Values();
    // A well-formed map has as many keys as values; a damaged one loses the unmatched part.
    size_t size = keys.size() < values.size() ? keys.size() : values.size();
    for (size_t i = 0; i < size && !stopped(); ++i) {
      std::string key = ReadKey(keys[i].AsKey());
      result.map().emplace(Variant(key), Decode(values[i], depth));
    }
    return result;
  }

  bool Enter(int depth) {
    if (CheckDepth(depth, "Flexbuffers")) return true;
    too_deep_ = true;
    return false;
  }

  // The text of a key. The FlexBuffers verifier does not make sure that a key ends inside the
  // buffer, so with known bounds a key without its zero byte marks the buffer malformed.
  std::string ReadKey(const char* key) {
    if (end_ == 0) return std::string(key);
    uintptr_t start = reinterpret_cast<uintptr_t>(key);
    if (start < begin_ || start >= end_ ||
        std::memchr(key, '\0', static_cast<size_t>(end_ - start)) == nullptr) {
      malformed_ = true;
      return std::string();
    }
    return std::string(key);
  }

  bool stopped() const { return too_deep_ || malformed_; }

  uintptr_t begin_ = 0;
  uintptr_t end_ = 0;
  bool too_deep_ = false;
  bool malformed_ = false;
};

// Reads JSON text exactly as RFC 8259 defines it (see ParseJsonText) into a `Variant`. The
// FlatBuffers parser's FlexBuffers mode would take much that is not JSON (comments, unquoted
// names, hexadecimal numbers, words for infinity, text after the value), reads integers beyond
// 64 bits as zero, and its maps cut names at a zero byte: so this reader is our own.
class JsonReader {
 public:
  JsonReader(const char* text, size_t size) : start_(text), end_(text + size), pos_(text) {}

  // The value of the whole text; false (with `error()`) when it is not JSON.
  bool ReadText(Variant* value) {
    SkipWhitespace();
    if (!ReadValue(value, 0)) return false;
    SkipWhitespace();
    return pos_ == end_ || Fail("text after the value");
  }

  // What was wrong and where.
  std::string error() const {
    return error_ + " at byte " + std::to_string(error_position_ - start_);
  }

 private:
  bool ReadValue(Variant* value, int depth) {
    if (pos_ == end_) return Fail("a value expected");
    switch (*pos_) {
      case '{':
        return ReadObject(value, depth + 1);
      case '[':
        return ReadArray(value, depth + 1);
      case '"': {
        std::string text;
        if (!ReadString(&text)) return false;
        *value = Variant(text);
        return true;
      }
      case 't':
        return ReadWord("true", Variant(true), value);
      case 'f':
        return ReadWord("false", Variant(false), value);
      case 'n':
        return ReadWord("null", Variant(), value);
      default:
        return ReadNumber(value);
    }
  }

  bool ReadObject(Variant* value, int depth) {
    if (depth > kMaxVariantNestingDepth) return Fail("nested too deep");
    ++pos_;
    *value = Variant::EmptyMap();
    std::map<Variant, Variant>& entries = value->map();
    SkipWhitespace();
    if (Take('}')) return true;
    do {
      SkipWhitespace();
      const char* name_start = pos_;
      std::string name;
      if (pos_ == end_ || *pos_ != '"') return Fail("a name expected");
      if (!ReadString(&name)) return false;
      SkipWhitespace();
      if (!Take(':')) return Fail("':' expected");
      SkipWhitespace();
      Variant element;
      if (!ReadValue(&element, depth)) return false;
      if (!entries.emplace(Variant(name), std::move(element)).second) {
        pos_ = name_start;
        return Fail("duplicate name");
      }
      SkipWhitespace();
    } while (Take(','));
    return Take('}') || Fail("',' or '}' expected");
  }

  bool ReadArray(Variant* value, int depth) {
    if (depth > kMaxVariantNestingDepth) return Fail("nested too deep");
    ++pos_;
    *value = Variant::EmptyVector();
    std::vector<Variant>& elements = value->vector();
    SkipWhitespace();
    if (Take(']')) return true;
    do {
      SkipWhitespace();
      elements.emplace_back();
      if (!ReadValue(&elements.back(), depth)) return false;
      SkipWhitespace();
    } while (Take(','));
    return Take(']') || Fail("',' or ']' expected");
  }

  bool ReadWord(const char* word, Variant word_value, Variant* value) {
    size_t length = std::strlen(word);
    if (static_cast<size_t>(end_ - pos_) < length || std::memcmp(pos_, word, length) != 0) {
      return Fail("not a value");
    }
    pos_ += length;
    *value = std::move(word_value);
    return true;
  }

  bool ReadNumber(Variant* value) {
    const char* number = pos_;
    bool negative = Take('-');
    const char* integer_digits = pos_;
    if (Take('0')) {
      // No leading zeros.
    } else if (!TakeDigits()) {
      return Fail("not a value");
    }
    const char* integer_end = pos_;
    bool integral = true;
    if (Take('.')) {
      integral = false;
      if (!TakeDigits()) return Fail("digits expected after '.'");
    }
    const char* fraction_end = pos_;
    long exponent = 0;  // Only its sign matters beyond the floating range, so it saturates.
    if (Take('e') || Take('E')) {
      integral = false;
      bool negative_exponent = Take('-');
      if (!negative_exponent) Take('+');
      const char* exponent_digits = pos_;
      if (!TakeDigits()) return Fail("digits expected in the exponent");
      for (const char* digit = exponent_digits; digit < pos_ && exponent < 100000; ++digit) {
        exponent = exponent * 10 + (*digit - '0');
      }
      if (negative_exponent) exponent = -exponent;
    }
    if (integral) {
      int64_t integer = 0;
      std::from_chars_result result = std::from_chars(number, pos_, integer);
      // "-0" is the floating negative zero, which the writer writes so: an integer has no sign
      // for zero.
      if (result.ec == std::errc() && result.ptr == pos_ && !(negative && integer == 0)) {
        *value = Variant(integer);
        return true;
      }
    }
    // std::from_chars reads the decimal point whatever the locale and rounds correctly.
    double floating = 0.0;
    std::from_chars_result result = std::from_chars(number, pos_, floating);
    if (result.ec == std::errc::result_out_of_range) {
      // Too large or too small for a double. The first non-zero digit tells which.
      long leading = static_cast<long>(integer_end - integer_digits) - 1 + exponent;
      for (const char* digit = integer_digits; digit < fraction_end; ++digit) {
        if (*digit == '.') continue;
        if (*digit != '0') break;
        --leading;
      }
      if (leading >= 0) {
        pos_ = number;
        return Fail("number beyond the floating range");
      }
      floating = negative ? -0.0 : 0.0;
    } else if (result.ec != std::errc() || result.ptr != pos_) {
      pos_ = number;
      return Fail("not a number");
    }
    *value = Variant(floating);
    return true;
  }

  // The string at `pos_` (which is '"'), its escapes resolved.
  bool ReadString(std::string* text) {
    ++pos_;
    for (;;) {
      if (pos_ == end_) return Fail("unterminated string");
      unsigned char byte = static_cast<unsigned char>(*pos_);
      if (byte == '"') {
        ++pos_;
        return true;
      }
      if (byte < 0x20) return Fail("control character in string");
      if (byte == '\\') {
        if (!ReadEscape(text)) return false;
        continue;
      }
      // Runs of plain characters are copied at once.
      const char* run = pos_;
      while (pos_ != end_ && *pos_ != '"' && *pos_ != '\\' &&
             static_cast<unsigned char>(*pos_) >= 0x20) {
        Utf8Sequence sequence = ReadUtf8Sequence(pos_, static_cast<size_t>(end_ - pos_));
        if (!sequence.valid) return Fail("not UTF-8");
        pos_ += sequence.length;
      }
      text->append(run, pos_);
    }
  }

  bool ReadEscape(std::string* text) {
    const char* escape = pos_;
    ++pos_;
    if (pos_ == end_) return Fail("unterminated string");
    char code = *pos_++;
    switch (code) {
      case '"':
      case '\\':
      case '/':
        *text += code;
        return true;
      case 'b':
        *text += '\b';
        return true;
      case 'f':
        *text += '\f';
        return true;
      case 'n':
        *text += '\n';
        return true;
      case 'r':
        *text += '\r';
        return true;
      case 't':
        *text += '\t';
        return true;
      case 'u':
        break;
      default:
        pos_ = escape;
        return Fail("unknown escape");
    }
    uint32_t unit = 0;
    if (!ReadHex4(&unit)) return false;
    uint32_t code_point = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      // A high surrogate stands for nothing without the low one after it.
      uint32_t low = 0;
      if (end_ - pos_ < 2 || pos_[0] != '\\' || pos_[1] != 'u') {
        pos_ = escape;
        return Fail("unpaired surrogate");
      }
      pos_ += 2;
      if (!ReadHex4(&low)) return false;
      if (low < 0xDC00 || low > 0xDFFF) {
        pos_ = escape;
        return Fail("unpaired surrogate");
      }
      code_point = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      pos_ = escape;
      return Fail("unpaired surrogate");
    }
    flatbuffers::ToUTF8(code_point, text);
    return true;
  }

  bool ReadHex4(uint32_t* unit) {
    if (end_ - pos_ < 4) return Fail("four hexadecimal digits expected");
    uint32_t result = 0;
    for (int i = 0; i < 4; ++i) {
      char digit = *pos_;
      uint32_t nibble = 0;
      if (digit >= '0' && digit <= '9') {
        nibble = static_cast<uint32_t>(digit - '0');
      } else if (digit >= 'a' && digit <= 'f') {
        nibble = static_cast<uint32_t>(digit - 'a' + 10);
      } else if (digit >= 'A' && digit <= 'F') {
        nibble = static_cast<uint32_t>(digit - 'A' + 10);
      } else {
        return Fail("four hexadecimal digits expected");
      }
      result = result << 4 | nibble;
      ++pos_;
    }
    *unit = result;
    return true;
  }

  bool TakeDigits() {
    const char* digits = pos_;
    while (pos_ != end_ && *pos_ >= '0' && *pos_ <= '9') ++pos_;
    return pos_ != digits;
  }

  bool Take(char expected) {
    if (pos_ == end_ || *pos_ != expected) return false;
    ++pos_;
    return true;
  }

  void SkipWhitespace() {
    while (pos_ != end_ && (*pos_ == ' ' || *pos_ == '\t' || *pos_ == '\n' || *pos_ == '\r')) {
      ++pos_;
    }
  }

  bool Fail(const char* what) {
    error_ = what;
    error_position_ = pos_;
    return false;
  }

  const char* start_;
  const char* end_;
  const char* pos_;
  std::string error_;
  const char* error_position_ = nullptr;
};

}  // namespace

std::string WriteJsonText(const Variant& value) { return WriteJsonText(value, false, ""); }

std::string WriteJsonText(const Variant& value, bool pretty, const std::string& indentation) {
  std::string text;
  JsonWriter writer(pretty, &text);
  if (!writer.Write(value, indentation, 0)) return std::string();
  return text;
}

std::vector<uint8_t> EncodeFlexBuffer(const Variant& value) {
  flexbuffers::Builder builder(512);
  if (!Encode(value, 0, &builder)) return std::vector<uint8_t>();
  builder.Finish();
  return builder.GetBuffer();
}

Variant DecodeFlexBuffer(const flexbuffers::Reference& reference) {
  return FlexBufferDecoder().DecodeRoot(reference);
}

Variant DecodeFlexBuffer(const uint8_t* data, size_t size) {
  // The verifier follows every offset and nesting level once before anything is read; one
  // level more than we decode lets the decoder name a too-deep value as such.
  bool valid = data != nullptr && size < FLATBUFFERS_MAX_BUFFER_SIZE &&
               flexbuffers::Verifier(data, size, nullptr, /*_check_alignment=*/true,
                                     kMaxVariantNestingDepth + 1)
                   .VerifyBuffer();
  Variant result;
  if (valid) {
    FlexBufferDecoder decoder(data, size);
    result = decoder.DecodeRoot(flexbuffers::GetRoot(data, size));
    valid = !decoder.malformed();
  }
  if (!valid) {
    SupportLog(kSupportLogError, "Not a well-formed flexbuffer (%llu bytes).",
               static_cast<unsigned long long>(size));
  }
  return result;
}

Variant ParseJsonText(const char* text) {
  if (text == nullptr) return Variant();
  JsonReader reader(text, std::strlen(text));
  Variant value;
  if (!reader.ReadText(&value)) {
    SupportLog(kSupportLogError, "Failed to parse JSON text: %s", reader.error().c_str());
    return Variant();
  }
  return value;
}

}  // namespace firebase

#include "firebase/encodings/variant_conversions.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "firebase/support/log_hook.h"
#include "firebase/support/utf8.h"
#include "flatbuffers/util.h"

namespace firebase {
namespace {

const char kBlobsNotSupported[] = "Variants containing blobs are not supported.";
const char kNonFundamentalKey[] = "Variants of non-fundamental types may not be used as map keys.";
const char kUnsignedBeyondInt64[] =
    "Flexbuffers containing unsigned integers above 9223372036854775807 are not supported.";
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
      case flexbuffers::FBT_INDIRECT_UINT: {
        // A Variant's integer is signed: a larger value is one that it cannot hold.
        uint64_t value = reference.AsUInt64();
        if (value > static_cast<uint64_t>(INT64_MAX)) {
          SupportLog(kSupportLogError, "%s", kUnsignedBeyondInt64);
          return Variant();
        }
        return Variant(static_cast<int64_t>(value));
      }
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

}  // namespace firebase

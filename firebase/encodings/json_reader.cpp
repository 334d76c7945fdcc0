// ParseJsonText: RapidJSON's SAX reader builds a Variant. Apart from the rest of the conversions
// because RapidJSON 1.1.0 offsets a null pointer when its stack first grows (internal/stack.h),
// which clang's UndefinedBehaviorSanitizer reports: the sanitizer builds leave that one check
// out for this file alone (CMakeLists.txt).

#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "firebase/encodings/variant_conversions.h"
#include "firebase/support/log_hook.h"
#include "rapidjson/error/error.h"
#include "rapidjson/reader.h"

namespace firebase {
namespace {

// Reads the JSON number (RFC 8259) at `*pos`, before `end`, and moves `*pos` past it. Integers
// that fit 64 bits become integers; others, "-0", and numbers with a fraction or exponent
// floating values (std::from_chars: the decimal point whatever the locale, rounded correctly).
// Returns null, or what is wrong with `*pos` moved to where.
const char* ReadNumber(const char** pos, const char* end, Variant* value) {
  const char* start = *pos;
  const char* p = start;
  const auto take = [&p, end](char expected) {
    if (p == end || *p != expected) return false;
    ++p;
    return true;
  };
  const auto take_digits = [&p, end] {
    const char* digits = p;
    while (p != end && *p >= '0' && *p <= '9') ++p;
    return p != digits;
  };
  const auto fail = [pos](const char* at, const char* what) {
    *pos = at;
    return what;
  };
  bool negative = take('-');
  const char* integer_digits = p;
  if (take('0')) {
    // No leading zeros.
  } else if (!take_digits()) {
    return fail(p, "not a value");
  }
  const char* integer_end = p;
  bool integral = true;
  if (take('.')) {
    integral = false;
    if (!take_digits()) return fail(p, "digits expected after '.'");
  }
  const char* fraction_end = p;
  long exponent = 0;  // Only its sign matters beyond the floating range, so it saturates.
  if (take('e') || take('E')) {
    integral = false;
    bool negative_exponent = take('-');
    if (!negative_exponent) take('+');
    const char* exponent_digits = p;
    if (!take_digits()) return fail(p, "digits expected in the exponent");
    for (const char* digit = exponent_digits; digit < p && exponent < 100000; ++digit) {
      exponent = exponent * 10 + (*digit - '0');
    }
    if (negative_exponent) exponent = -exponent;
  }
  if (integral) {
    int64_t integer = 0;
    std::from_chars_result result = std::from_chars(start, p, integer);
    // "-0" is the floating negative zero, which the writer writes so: an integer has no sign
    // for zero.
    if (result.ec == std::errc() && result.ptr == p && !(negative && integer == 0)) {
      *value = Variant(integer);
      *pos = p;
      return nullptr;
    }
  }
  double floating = 0.0;
  std::from_chars_result result = std::from_chars(start, p, floating);
  if (result.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double. The first non-zero digit tells which.
    long leading = static_cast<long>(integer_end - integer_digits) - 1 + exponent;
    for (const char* digit = integer_digits; digit < fraction_end; ++digit) {
      if (*digit == '.') continue;
      if (*digit != '0') break;
      --leading;
    }
    if (leading >= 0) return fail(start, "number beyond the floating range");
    floating = negative ? -0.0 : 0.0;
  } else if (result.ec != std::errc() || result.ptr != p) {
    return fail(start, "not a number");
  }
  *value = Variant(floating);
  *pos = p;
  return nullptr;
}

// The value of the hexadecimal digit `digit`, or -1 (ASCII, whatever the locale).
int32_t HexDigit(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;
}

// The value of the four hexadecimal digits at `text`, or -1 when they are not four.
int32_t Hex4(const char* text) {
  int32_t unit = 0;
  for (int i = 0; i < 4; ++i) {
    int32_t nibble = HexDigit(text[i]);
    if (nibble < 0) return -1;
    unit = unit << 4 | nibble;
  }
  return unit;
}

// The first "\u" escape of a low surrogate that no high one comes before, in the string that
// starts at the quote `open`, before `limit`, where its escapes are known to be well formed; or
// null. (RapidJSON pairs a high surrogate with the low one that must follow it, but takes a low
// one alone.)
const char* FindLoneLowSurrogate(const char* open, const char* limit) {
  for (const char* p = open + 1; p < limit && *p != '"';) {
    if (*p != '\\') {
      ++p;
    } else if (p[1] != 'u') {
      p += 2;
    } else {
      int32_t unit = Hex4(p + 2);
      if (unit >= 0xDC00 && unit <= 0xDFFF) return p;
      // A high half comes with the low one that RapidJSON made sure of.
      p += unit >= 0xD800 && unit <= 0xDBFF ? 12 : 6;
    }
  }
  return nullptr;
}

// The opening quote of the string that holds the position `at`, whose text before `at` is well
// formed: inside it a quote comes only escaped, after an odd run of backslashes.
const char* OpeningQuote(const char* text, const char* at) {
  for (const char* p = at - 1; p > text; --p) {
    if (*p != '"') continue;
    const char* slashes = p;
    while (slashes > text && slashes[-1] == '\\') --slashes;
    if ((p - slashes) % 2 == 0) return p;
  }
  return text;
}

// UTF-8, as the reader writes strings, marking a low surrogate that came escaped alone: RapidJSON
// pairs a high one with the low one that must follow it, but takes a low one by itself.
struct Utf8MarkingLoneSurrogates : rapidjson::UTF8<char> {
  template <typename OutputStream>
  static void Encode(OutputStream& os, unsigned code_point) {
    if (code_point >= 0xDC00 && code_point <= 0xDFFF) marked = true;
    rapidjson::UTF8<char>::Encode(os, code_point);
  }
  static thread_local bool marked;
};
thread_local bool Utf8MarkingLoneSurrogates::marked = false;

// Builds a `Variant` from the events of RapidJSON's SAX reader. Numbers come as their text
// (kParseNumbersAsStringsFlag) and are read by ReadNumber. Open containers wait on a stack and
// move into their parent when they end, an object's entry when its value is complete: so a name
// found twice is reported after its value has been read.
//
// RapidJSON reads a string or a number through a copy of the stream and moves the stream on only
// after the handler has returned: during String, Key and RawNumber `stream` stands at the
// value's first character, during StartObject and StartArray just after it.
class VariantBuilder
    : public rapidjson::BaseReaderHandler<Utf8MarkingLoneSurrogates, VariantBuilder> {
 public:
  VariantBuilder(const rapidjson::StringStream& stream, size_t length)
      : stream_(stream), end_(stream.head_ + length) {}

  bool Null() { return Add(Variant()); }
  bool Bool(bool value) { return Add(Variant(value)); }
  bool RawNumber(const char* text, rapidjson::SizeType length, bool /*copy*/) {
    Variant number;
    const char* pos = text;
    const char* error = ReadNumber(&pos, text + length, &number);
    if (error != nullptr) return Stop(error, stream_.Tell());
    return Add(std::move(number));
  }
  bool String(const char* text, rapidjson::SizeType length, bool /*copy*/) {
    if (!CheckSurrogates()) return false;
    return Add(Variant(std::string(text, length)));
  }
  bool StartObject() { return Open(Variant::EmptyMap()); }
  bool Key(const char* text, rapidjson::SizeType length, bool /*copy*/) {
    if (!CheckSurrogates()) return false;
    keys_.emplace_back(Variant(std::string(text, length)), stream_.Tell());
    return true;
  }
  bool EndObject(rapidjson::SizeType /*count*/) { return Close(); }
  bool StartArray() { return Open(Variant::EmptyVector()); }
  bool EndArray(rapidjson::SizeType /*count*/) { return Close(); }

  Variant TakeValue() { return std::move(value_); }
  // Why the handler stopped the reader, and at which byte.
  const char* error() const { return error_; }
  size_t error_position() const { return error_position_; }

 private:
  bool Add(Variant value) {
    if (open_.empty()) {
      value_ = std::move(value);
      return true;
    }
    Variant& parent = open_.back();
    if (parent.is_vector()) {
      parent.vector().push_back(std::move(value));
      return true;
    }
    std::pair<Variant, size_t>& key = keys_.back();
    if (!parent.map().emplace(std::move(key.first), std::move(value)).second) {
      return Stop("duplicate name", key.second);
    }
    keys_.pop_back();
    return true;
  }

  bool Open(Variant container) {
    if (open_.size() >= static_cast<size_t>(kMaxVariantNestingDepth)) {
      return Stop("nested too deep", stream_.Tell() - 1);
    }
    open_.push_back(std::move(container));
    return true;
  }

  bool Close() {
    Variant container = std::move(open_.back());
    open_.pop_back();
    return Add(std::move(container));
  }

  bool CheckSurrogates() {
    if (!Utf8MarkingLoneSurrogates::marked) return true;
    Utf8MarkingLoneSurrogates::marked = false;
    const char* found = FindLoneLowSurrogate(stream_.head_ + stream_.Tell(), end_);
    return found == nullptr ||
           Stop("unpaired surrogate", static_cast<size_t>(found - stream_.head_));
  }

  bool Stop(const char* what, size_t position) {
    error_ = what;
    error_position_ = position;
    return false;
  }

  const rapidjson::StringStream& stream_;
  const char* end_;
  Variant value_;
  std::vector<Variant> open_;
  // For each open object whose entry's value is being read: its name, and where that starts.
  std::vector<std::pair<Variant, size_t>> keys_;
  const char* error_ = nullptr;
  size_t error_position_ = 0;
};

// What is wrong and where, for RapidJSON's error `code` at `offset` in `text`.
std::pair<const char*, size_t> Describe(const char* text, size_t length,
                                        rapidjson::ParseErrorCode code, size_t offset) {
  const char* at = text + offset;
  switch (code) {
    case rapidjson::kParseErrorStringUnicodeEscapeInvalidHex:
    case rapidjson::kParseErrorStringUnicodeSurrogateInvalid:
    case rapidjson::kParseErrorStringEscapeInvalid:
    case rapidjson::kParseErrorStringMissQuotationMark:
    case rapidjson::kParseErrorStringInvalidEncoding: {
      // A low surrogate alone earlier in the same string comes first.
      const char* lone = FindLoneLowSurrogate(OpeningQuote(text, at), at);
      if (lone != nullptr) return {"unpaired surrogate", static_cast<size_t>(lone - text)};
      break;
    }
    default:
      break;
  }
  switch (code) {
    case rapidjson::kParseErrorDocumentEmpty:
      return {"a value expected", offset};
    case rapidjson::kParseErrorDocumentRootNotSingular:
      return {"text after the value", offset};
    case rapidjson::kParseErrorValueInvalid: {
      // RapidJSON stops inside a misspelt word; the word is at fault.
      while (at > text && ((at[-1] >= 'a' && at[-1] <= 'z') || (at[-1] >= 'A' && at[-1] <= 'Z'))) {
        --at;
      }
      bool nothing = at == text + offset && offset == length && (offset == 0 || at[-1] != '-');
      return {nothing ? "a value expected" : "not a value", static_cast<size_t>(at - text)};
    }
    case rapidjson::kParseErrorObjectMissName:
      return {"a name expected", offset};
    case rapidjson::kParseErrorObjectMissColon:
      return {"':' expected", offset};
    case rapidjson::kParseErrorObjectMissCommaOrCurlyBracket:
      return {"',' or '}' expected", offset};
    case rapidjson::kParseErrorArrayMissCommaOrSquareBracket:
      return {"',' or ']' expected", offset};
    case rapidjson::kParseErrorStringUnicodeEscapeInvalidHex: {
      // RapidJSON names the escape, the first of a pair; the digits are at fault.
      const char* digits = at + 2;
      if (Hex4(digits) >= 0) digits += 6;  // A whole high half: the low one is not.
      const char* bad = digits;
      if (text + length - digits >= 4) {
        while (HexDigit(*bad) >= 0) ++bad;
      }
      return {"four hexadecimal digits expected", static_cast<size_t>(bad - text)};
    }
    case rapidjson::kParseErrorStringUnicodeSurrogateInvalid:
      return {"unpaired surrogate", offset};
    case rapidjson::kParseErrorStringEscapeInvalid:
      // RapidJSON reports a control character, and a backslash at the end, so too.
      if (static_cast<unsigned char>(*at) < 0x20) return {"control character in string", offset};
      if (offset + 1 == length) return {"unterminated string", length};
      return {"unknown escape", offset};
    case rapidjson::kParseErrorStringMissQuotationMark:
      return {"unterminated string", offset};
    case rapidjson::kParseErrorStringInvalidEncoding:
      return {"not UTF-8", offset};
    case rapidjson::kParseErrorNumberTooBig:
      return {"number beyond the floating range", offset};
    case rapidjson::kParseErrorNumberMissFraction:
      return {"digits expected after '.'", offset};
    case rapidjson::kParseErrorNumberMissExponent:
      return {"digits expected in the exponent", offset};
    default:
      return {"not JSON", offset};
  }
}

// RapidJSON 1.1.0 takes the continuation bytes that a UTF-8 lead byte calls for before it looks
// at them: a lead byte at the end of the text has it read up to three bytes past the terminating
// zero. Such a text is read from a copy with zeros enough after it.
constexpr size_t kPadding = 4;

bool NeedsPadding(const char* text, size_t length) {
  for (size_t i = length > kPadding ? length - kPadding : 0; i < length; ++i) {
    if (static_cast<unsigned char>(text[i]) >= 0x80) return true;
  }
  return false;
}

// `length` bytes of `text`, then zeros.
std::string Padded(const char* text, size_t length) {
  std::string padded(text, length);
  padded.append(kPadding, '\0');
  return padded;
}

// `text` with every number from `from` on that ReadNumber reads as a floating value written as
// the shortest text of that value, where that is shorter, padded with spaces to its old length:
// every position stays where it was, and at least one space ends the new number, so that it
// cannot run on into what follows ("0e3e5" stays a number and an error). RapidJSON refuses as
// too big a number whose exponent or integer part alone passes the floating range, even where
// the whole is within it ("0e400", "1", 400 zeros and "e-300"); spelt short, it reads them.
std::string SpellNumbersShort(const char* text, size_t length, size_t from) {
  std::string patched = Padded(text, length);
  char* const begin = &patched[0];
  const char* const end = begin + length;
  for (char* p = begin + from; p < end;) {
    if (*p == '"') {
      for (++p; p < end && *p != '"'; ++p) {
        if (*p == '\\' && p + 1 < end) ++p;
      }
      if (p < end) ++p;
      continue;
    }
    if (*p != '-' && !(*p >= '0' && *p <= '9')) {
      ++p;
      continue;
    }
    const char* number_end = p;
    Variant number;
    if (ReadNumber(&number_end, end, &number) != nullptr) {
      // Not one that we read: all of it is stepped over, so that no part of it is taken for a
      // number of its own.
      while (p < end && std::strchr("0123456789+-.eE", *p) != nullptr) ++p;
      continue;
    }
    size_t size = static_cast<size_t>(number_end - p);
    if (number.is_double()) {
      char spelt[32];
      std::to_chars_result written =
          std::to_chars(spelt, spelt + sizeof(spelt) - 2, number.double_value());
      size_t spelt_size = static_cast<size_t>(written.ptr - spelt);
      if (std::string_view(spelt, spelt_size).find_first_of(".e") == std::string_view::npos) {
        spelt[spelt_size++] = '.';
        spelt[spelt_size++] = '0';
      }
      if (spelt_size < size) {
        std::memcpy(p, spelt, spelt_size);
        std::memset(p + spelt_size, ' ', size - spelt_size);
      }
    }
    p += size;
  }
  return patched;
}

}  // namespace

Variant ParseJsonText(const char* text) {
  if (text == nullptr) return Variant();
  // RapidJSON's reader with its defaults is strict RFC 8259 (the FlatBuffers parser's FlexBuffers
  // mode would take comments, unquoted names, hexadecimal numbers and text after the value); it
  // also checks that strings are UTF-8, and hands numbers over as their text.
  constexpr unsigned kFlags =
      rapidjson::kParseValidateEncodingFlag | rapidjson::kParseNumbersAsStringsFlag;
  const size_t length = std::strlen(text);
  std::string patched;
  if (NeedsPadding(text, length)) patched = Padded(text, length);
  const char* current = patched.empty() ? text : patched.c_str();
  std::optional<size_t> patched_from;
  for (;;) {
    Utf8MarkingLoneSurrogates::marked = false;
    rapidjson::StringStream stream(current);
    VariantBuilder builder(stream, length);
    rapidjson::GenericReader<rapidjson::UTF8<char>, Utf8MarkingLoneSurrogates> reader;
    rapidjson::ParseResult result = reader.Parse<kFlags>(stream, builder);
    if (!result.IsError()) return builder.TakeValue();
    std::pair<const char*, size_t> error;
    if (result.Code() == rapidjson::kParseErrorTermination) {
      error = {builder.error(), builder.error_position()};
    } else if (result.Code() == rapidjson::kParseErrorNumberTooBig &&
               (!patched_from || result.Offset() > *patched_from)) {
      // Ours to judge: a number RapidJSON cannot hold may still be one that a double can.
      const char* pos = current + result.Offset();
      Variant number;
      const char* what = ReadNumber(&pos, current + length, &number);
      if (what == nullptr) {
        patched_from = result.Offset();
        patched = SpellNumbersShort(current, length, *patched_from);
        current = patched.data();
        continue;
      }
      error = {what, static_cast<size_t>(pos - current)};
    } else {
      error = Describe(current, length, result.Code(), result.Offset());
    }
    SupportLog(kSupportLogError, "Failed to parse JSON text: %s at byte %llu", error.first,
               static_cast<unsigned long long>(error.second));
    return Variant();
  }
}

}  // namespace firebase

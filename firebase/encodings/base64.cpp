#include "firebase/encodings/base64.h"

#include <cstdint>

namespace firebase {
namespace {

const char kStandardAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char kWebSafeAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr char kPad = '=';
constexpr int kInvalid = -1;

// Values of both alphabets at once ("+" and "-" are 62, "/" and "_" are 63); "=" is handled
// by position.
int CharValue(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+' || c == '-') return 62;
  if (c == '/' || c == '_') return 63;
  return kInvalid;
}

}  // namespace

bool EncodeBase64(const std::string& input, std::string* output, bool web_safe, bool keep_padding) {
  if (output == nullptr) return false;
  if (output == &input) {
    // Encoded aside: the input is read while the output is written.
    std::string encoded;
    static_cast<void>(EncodeBase64(input, &encoded, web_safe, keep_padding));
    output->swap(encoded);
    return true;
  }
  const char* alphabet = web_safe ? kWebSafeAlphabet : kStandardAlphabet;
  const size_t size = input.size();
  const size_t whole = size / 3 * 3;  // The bytes of the complete groups.
  const size_t rest = size - whole;
  // Written in place over what `*output` held, whose memory a caller that encodes again and
  // again keeps.
  output->resize(whole / 3 * 4 + (rest == 0 ? 0 : keep_padding ? 4 : rest + 1));
  const auto* in = reinterpret_cast<const uint8_t*>(input.data());
  char* out = output->data();
  for (size_t i = 0; i < whole; i += 3) {
    const uint32_t group = uint32_t{in[i]} << 16 | uint32_t{in[i + 1]} << 8 | in[i + 2];
    out[0] = alphabet[group >> 18];
    out[1] = alphabet[(group >> 12) & 0x3F];
    out[2] = alphabet[(group >> 6) & 0x3F];
    out[3] = alphabet[group & 0x3F];
    out += 4;
  }
  if (rest != 0) {
    const uint32_t group =
        uint32_t{in[whole]} << 16 | (rest > 1 ? uint32_t{in[whole + 1]} << 8 : 0);
    *out++ = alphabet[group >> 18];
    *out++ = alphabet[(group >> 12) & 0x3F];
    if (rest > 1) {
      *out++ = alphabet[(group >> 6) & 0x3F];
    } else if (keep_padding) {
      *out++ = kPad;
    }
    if (keep_padding) *out++ = kPad;
  }
  return true;
}

bool DecodeBase64(const std::string& input, std::string* output) {
  if (output == nullptr) return false;
  size_t size = input.size();
  if (size % 4 == 1) return false;
  std::string decoded;
  decoded.reserve((size + 3) / 4 * 3);
  for (size_t i = 0; i < size; i += 4) {
    size_t present = size - i < 4 ? size - i : 4;
    bool last = i + 4 >= size;
    int values[4] = {0, 0, 0, 0};
    bool padded[4] = {false, false, false, false};
    for (size_t j = 0; j < 4; ++j) {
      if (j >= present) {
        padded[j] = true;  // A short last group counts as completed with "=".
        continue;
      }
      char c = input[i + j];
      if (c == kPad) {
        // "=" belongs only at the end of a complete last group: in a short group it would mean
        // cut padding, whose decoded length no one can tell.
        if (!last || present < 4) return false;
        padded[j] = true;
        continue;
      }
      values[j] = CharValue(c);
      if (values[j] == kInvalid) return false;
    }
    if (padded[0] || padded[1]) return false;
    if (padded[2] && !padded[3]) return false;
    uint32_t group = static_cast<uint32_t>(values[0]) << 18 |
                     static_cast<uint32_t>(values[1]) << 12 |
                     static_cast<uint32_t>(values[2]) << 6 | static_cast<uint32_t>(values[3]);
    decoded += static_cast<char>((group >> 16) & 0xFF);
    if (padded[2]) {
      // The bits behind the last whole byte must be zero.
      if ((values[1] & 0x0F) != 0) return false;
      continue;
    }
    decoded += static_cast<char>((group >> 8) & 0xFF);
    if (padded[3]) {
      if ((values[2] & 0x03) != 0) return false;
      continue;
    }
    decoded += static_cast<char>(group & 0xFF);
  }
  output->swap(decoded);
  return true;
}

}  // namespace firebase

/*
 * Finds the executable through the /proc/self/exe link, takes environment values as they are, and
 * turns the interface's wide paths into UTF-8 ones with forward slashes.
 */
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <system_error>

#include "platform/flutter/embedder/engine_environment.h"

namespace tarvel_engine {
namespace {

// wchar_t is UTF-32 here.
std::string Utf8FromWide(const std::wstring& text) {
  std::string out;
  for (wchar_t wide : text) {
    auto code = static_cast<uint32_t>(static_cast<char32_t>(wide));
    // Surrogates and values past the Unicode range have no UTF-8 form and become U+FFFD, the bytes
    // EF BF BD. A negative wchar_t is huge after the casts and ends here too.
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      // Two bytes, 5 + 6 bits: U+00E9 becomes C3 A9.
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      // Three bytes, 4 + 6 + 6 bits: U+20AC becomes E2 82 AC.
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      // Four bytes, 3 + 6 + 6 + 6 bits: U+1F600 becomes F0 9F 98 80.
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

}  // namespace

std::filesystem::path ExecutableDirectory() {
  std::error_code error;
  // The overload with an error code reports a missing or unreadable link without throwing.
  std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : executable.parent_path();
}

std::filesystem::path PathFromWide(const std::wstring& path) {
  std::wstring separated = path;
  for (wchar_t& c : separated) {
    // A file name that really contains a backslash therefore cannot be reached through this
    // function.
    if (c == L'\\') c = L'/';
  }
  return std::filesystem::path(Utf8FromWide(separated));
}

std::filesystem::path PathFromEnvironment(const char* name) {
  // Read once at engine start; nothing in this process changes its environment meanwhile.
  const char* value = getenv(name);  // NOLINT(concurrency-mt-unsafe)
  if (value == nullptr || *value == '\0') return {};
  return std::filesystem::path(value);
}

}  // namespace tarvel_engine

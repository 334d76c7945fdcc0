/*
 * Writes a counted run of bytes to stderr, embedded nulls included, ends the line and flushes.
 */
#include "platform/flutter/client_wrapper/standard_error.h"

#include <cstdio>

namespace flutter {
namespace internal {

void WriteErrorLine(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace internal
}  // namespace flutter

#ifndef PLATFORM_FLUTTER_CLIENT_WRAPPER_STANDARD_ERROR_H_
#define PLATFORM_FLUTTER_CLIENT_WRAPPER_STANDARD_ERROR_H_

// Errors: none reported; text that cannot be written is lost.

#include <string_view>

namespace flutter {
namespace internal {

// Writes `text` and an end of line to the process's standard error stream, whatever bytes the
// text holds. The wrapper's own reports go through here and not through <iostream>: every
// plugin library links the wrapper, and each would otherwise set up standard streams of its own
// while the program starts.
void WriteErrorLine(std::string_view text);

}  // namespace internal
}  // namespace flutter

#endif  // PLATFORM_FLUTTER_CLIENT_WRAPPER_STANDARD_ERROR_H_

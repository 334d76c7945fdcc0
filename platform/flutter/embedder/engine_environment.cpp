/*
 * Path helpers common to all systems, built on the ExecutableDirectory of each.
 */
#include "platform/flutter/embedder/engine_environment.h"

namespace tarvel_engine {

std::filesystem::path ResolveFromExecutable(const std::filesystem::path& path) {
  if (path.empty() || path.is_absolute()) return path;
  std::filesystem::path folder = ExecutableDirectory();
  return folder.empty() ? path : folder / path;
}

std::string PathToUtf8(const std::filesystem::path& path) {
  // From C++20 on this is char8_t text, hence the copy into a plain string.
  auto text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace tarvel_engine

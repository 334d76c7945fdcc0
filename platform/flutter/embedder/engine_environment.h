#ifndef PLATFORM_FLUTTER_EMBEDDER_ENGINE_ENVIRONMENT_H_
#define PLATFORM_FLUTTER_EMBEDDER_ENGINE_ENVIRONMENT_H_

// Where the engine finds things on the system it runs on: its executable's folder, paths given
// as wide strings, and paths named by environment variables. The system calls live in
// engine_environment_windows.cpp and engine_environment_posix.cpp.
//
// Errors: no function throws; an unknown value is an empty path.

#include <filesystem>
#include <string>

namespace tarvel_engine {

// The folder of the running executable; empty when the system does not say.
std::filesystem::path ExecutableDirectory();

// A path from the embedding's interface. On Windows taken as it is; elsewhere backslashes are
// folder separators too (the interface's paths are written for Windows) and the text becomes
// UTF-8.
std::filesystem::path PathFromWide(const std::wstring& path);

// A relative `path` taken from the executable's folder, as the real embedding does; an
// absolute one unchanged.
std::filesystem::path ResolveFromExecutable(const std::filesystem::path& path);

// The path that the environment variable `name` holds; empty when unset or empty.
std::filesystem::path PathFromEnvironment(const char* name);

// The path as UTF-8 text.
std::string PathToUtf8(const std::filesystem::path& path);

}  // namespace tarvel_engine

#endif  // PLATFORM_FLUTTER_EMBEDDER_ENGINE_ENVIRONMENT_H_

#ifndef FIREBASE_CORE_CONFIG_LOADER_H_
#define FIREBASE_CORE_CONFIG_LOADER_H_

// Errors: nothing here throws for a reportable condition: failures return null, false or empty
// text and write a log line; internal checks log at the Assert level.

#include "firebase/core/app_options.h"

// Turns a desktop configuration file ("google-services-desktop.json" or
// "google-services.json", in the JSON layout of the Android configuration file) into
// `AppOptions`, through the schema the program carries, and completes the required options
// of an app from it. Failures are logged and reported as null or false.

namespace firebase {

// Largest configuration file that is read, in bytes.
constexpr long kMaxConfigFileSize = 512000;

// Sets the folder the default configuration files are looked up in (empty: the current
// working directory). A backslash is appended when the text ends in neither separator.
void SetConfigDirectory(const char* path);

// Parses `json` into `options`, or into a new record when `options` is null; returns the
// record, or null on failure (a record this call allocated is then freed; fields already
// written to a caller's record stay written).
[[nodiscard]] AppOptions* ParseConfigJson(const char* json, AppOptions* options);

// Reads the file at `path` (UTF-8) and parses it into `options`.
[[nodiscard]] bool LoadConfigFile(const char* path, AppOptions* options);

// Loads the first default configuration file that parses; null when none does.
[[nodiscard]] AppOptions* LoadDefaultConfig(AppOptions* options);

// Fills an empty app id, API key or project id from the default configuration files, and
// reports whether all three are set afterwards.
[[nodiscard]] bool CompleteRequiredOptions(AppOptions* options);

}  // namespace firebase

#endif  // FIREBASE_CORE_CONFIG_LOADER_H_

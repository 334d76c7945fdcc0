#ifndef FIREBASE_CORE_EMBEDDED_FILE_H_
#define FIREBASE_CORE_EMBEDDED_FILE_H_

// Errors: nothing here throws for a reportable condition: failures return null, false or empty
// text and write a log line; internal checks log at the Assert level.

#include <cstddef>

namespace firebase {

// A resource file compiled into the program: its file name and its bytes. The bytes are
// followed by a zero byte, so text resources can be used as C strings.
struct EmbeddedFile {
  const char* name;
  const char* data;
  size_t size;
};

// "google_services.fbs": the schema of the desktop configuration file, generated at build
// time from the same .fbs file as the binary accessors.
extern const EmbeddedFile kGoogleServicesSchema;

}  // namespace firebase

#endif  // FIREBASE_CORE_EMBEDDED_FILE_H_

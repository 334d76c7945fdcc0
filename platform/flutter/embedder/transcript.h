#ifndef PLATFORM_FLUTTER_EMBEDDER_TRANSCRIPT_H_
#define PLATFORM_FLUTTER_EMBEDDER_TRANSCRIPT_H_

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>

#include "base/lock.h"

namespace tarvel_engine {

// A text file that records what crossed the channels between the Dart side and the host, one
// line per event, appended as it happens so that the file is complete whenever someone reads
// it:
//
//   message 3 on <channel>: <value>
//   reply 3 on <channel>: <value>            (or "(empty)" for the empty reply)
//   reply 3 on <channel> never came: the engine ended
//   frame 2 presented: <title> | <line> | ...
//
// Messages are numbered from 1 per process, so a reply names its message. Which file: the one
// that the environment variable "TARVEL_DART_TRANSCRIPT" names when the engine starts; with no
// such file nothing is written. Shared by the engine's threads; owned by the engine.
//
// Errors: a file that cannot be opened or written is skipped silently; the transcript never
// changes what the engine does.
class Transcript {
 public:
  static constexpr char kEnvironmentVariable[] = "TARVEL_DART_TRANSCRIPT";

  // Records into `path`; an empty path records nothing.
  explicit Transcript(std::filesystem::path path);

  Transcript(const Transcript&) = delete;
  Transcript& operator=(const Transcript&) = delete;

  // Whether there is a file to record into.
  bool recording() const { return !path_.empty(); }

  // A new number for a message.
  uint64_t NextMessageNumber();

  void Message(uint64_t number, const std::string& channel, const uint8_t* bytes, size_t size);
  void Reply(uint64_t number, const std::string& channel, const uint8_t* bytes, size_t size,
             bool answered);
  void Frame(uint64_t number, const std::string& content);

 private:
  void Append(const std::string& line);

  std::filesystem::path path_;
  base::Lock mutex_;  // Serialises appends, so that lines never interleave.
};

}  // namespace tarvel_engine

#endif  // PLATFORM_FLUTTER_EMBEDDER_TRANSCRIPT_H_

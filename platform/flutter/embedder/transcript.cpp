/*
 * Appends one line per message, reply or presented frame to a file. A caller takes a number from
 * NextMessageNumber and passes it to both Message and Reply, which ties the two lines together.
 */
#include "platform/flutter/embedder/transcript.h"

#include <atomic>
#include <fstream>
#include <utility>

#include "platform/flutter/embedder/message_text.h"

namespace tarvel_engine {
namespace {

std::atomic<uint64_t>& MessageCounter() {
  static std::atomic<uint64_t> counter{0};
  return counter;
}

}  // namespace

Transcript::Transcript(std::filesystem::path path) : path_(std::move(path)) {}

// fetch_add returns the old count, so the first number is 1. The counter is shared by the whole
// process.
uint64_t Transcript::NextMessageNumber() { return MessageCounter().fetch_add(1) + 1; }

void Transcript::Message(uint64_t number, const std::string& channel, const uint8_t* bytes,
                         size_t size) {
  // An empty path turns the transcript off, before any text is built.
  if (path_.empty()) return;
  Append("message " + std::to_string(number) + " on " + channel + ": " +
         MessageToText(bytes, size));
}

void Transcript::Reply(uint64_t number, const std::string& channel, const uint8_t* bytes,
                       size_t size, bool answered) {
  if (path_.empty()) return;
  std::string head = "reply " + std::to_string(number) + " on " + channel;
  Append(answered ? head + ": " + MessageToText(bytes, size)
                  : head + " never came: the engine ended");
}

void Transcript::Frame(uint64_t number, const std::string& content) {
  if (path_.empty()) return;
  Append("frame " + std::to_string(number) + " presented: " + content);
}

void Transcript::Append(const std::string& line) {
  // Channel names come from the Dart side: one event stays on one line whatever they hold.
  std::string safe = line;
  // A channel named "a\nb" is written as "a?b".
  for (char& c : safe) {
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  }
  base::AutoLock lock(mutex_);
  // Opened and closed for each line, under the lock so that lines do not mix. Binary mode keeps
  // the line end one byte on Windows; if opening fails, the line is dropped.
  std::ofstream file(path_, std::ios::app | std::ios::binary);
  if (file) file << safe << '\n';
}

}  // namespace tarvel_engine

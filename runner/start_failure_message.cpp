/*
 * Builds the text of the start failure box from captured output: heading, kept lines or a fallback
 * sentence, then the remedy, with blank lines between. StartFailureMessage consumes its view line
 * by line and passes each kept line through Shortened, so the result stays bounded however much
 * was printed.
 */
#include "runner/start_failure_message.h"

#include <vector>

namespace {

constexpr char kHeading[] = "Tarvel could not start:";
constexpr char kNothingPrinted[] = "Its window could not be created.";
constexpr char kRemedy[] = "Reinstalling Tarvel may mend this.";
constexpr char kEllipsis[] = "\xE2\x80\xA6";

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// `line` cut to kStartFailureMaxLineBytes at the start of a character.
std::string Shortened(std::string_view line) {
  if (line.size() <= kStartFailureMaxLineBytes) return std::string(line);
  // The byte at this index exists, as the line is longer; a two-byte character at 399 and 400
  // moves the cut to 399.
  size_t end = kStartFailureMaxLineBytes;
  while (end > 0 && IsContinuationByte(line[end])) --end;
  return std::string(line.substr(0, end)) + kEllipsis;
}

}  // namespace

std::string StartFailureMessage(std::string_view printed) {
  std::vector<std::string> lines;
  bool more = false;
  while (!printed.empty()) {
    const size_t end = printed.find('\n');
    std::string_view line = printed.substr(0, end);
    // Without a line feed, npos + 1 would wrap to 0 and the loop would never end.
    printed.remove_prefix(end == std::string_view::npos ? printed.size() : end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
      line.remove_suffix(1);
    }
    if (line.empty()) continue;
    // Tested only when another non-empty line turns up, so twelve lines followed by blank ones get
    // no ellipsis.
    if (lines.size() == kStartFailureMaxLines) {
      more = true;
      break;
    }
    lines.push_back(Shortened(line));
  }
  std::string message = kHeading;
  message += "\n\n";
  if (lines.empty()) message += kNothingPrinted;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) message += "\n";
    message += lines[i];
  }
  if (more) message += std::string("\n") + kEllipsis;
  message += "\n\n";
  message += kRemedy;
  return message;
}

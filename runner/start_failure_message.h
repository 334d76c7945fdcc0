#ifndef RUNNER_START_FAILURE_MESSAGE_H_
#define RUNNER_START_FAILURE_MESSAGE_H_

// Errors: none; any bytes make a message.

#include <string>
#include <string_view>

// The text that tells a person without a console why Tarvel did not start (wWinMain shows it in
// a message box): the lines that the program wrote to standard error on the way, as written
// (the engine's reason names the file or folder at fault), and that reinstalling may mend it.
// Empty lines are dropped; at most kStartFailureMaxLines lines of at most
// kStartFailureMaxLineBytes bytes each are kept
// (cut at a character's start, "…" marking a cut). With nothing printed it says that the window
// could not be created. UTF-8 in and out; portable.
std::string StartFailureMessage(std::string_view printed);

constexpr size_t kStartFailureMaxLines = 12;
constexpr size_t kStartFailureMaxLineBytes = 400;

#endif  // RUNNER_START_FAILURE_MESSAGE_H_

#ifndef RUNNER_COMMAND_LINE_H_
#define RUNNER_COMMAND_LINE_H_

// Errors: nothing throws; an argument that is not valid UTF-16 is an empty string, no command line
// an empty list.

#include <string>
#include <vector>

// The process's command-line arguments after the program's name, in order, as UTF-8: the
// entrypoint arguments of the application. An argument that is not valid UTF-16 (an unpaired
// surrogate) is an empty string in its place, so later arguments keep their positions; with
// no command line the list is empty. Any thread.
std::vector<std::string> ReadCommandLineArguments();

// `argument` (null-terminated UTF-16, at most its first 32767 units) as UTF-8; empty for null
// and for text that is not valid UTF-16.
std::string ArgumentToUtf8(const wchar_t* argument);

#endif  // RUNNER_COMMAND_LINE_H_

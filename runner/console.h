#ifndef RUNNER_CONSOLE_H_
#define RUNNER_CONSOLE_H_

// Errors: none reported; a console the system refuses is simply not there.

// Creates a console for the process and points standard output and error at it, also those of
// the embedding. Does nothing when the system refuses a console; a stream that cannot be
// reopened falls back to a duplicate of standard output. Main thread, before output starts.
void OpenDebugConsole();

#endif  // RUNNER_CONSOLE_H_

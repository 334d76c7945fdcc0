#ifndef RUNNER_CONSOLE_H_
#define RUNNER_CONSOLE_H_

// Errors: none reported; a console the system refuses is simply not there.

// Creates a console for the process and points standard output and error at it, also those of
// the embedding. Does nothing when the system refuses a console; a stream that cannot be
// reopened falls back to a duplicate of standard output. Main thread, before output starts.
void OpenDebugConsole();

// Gives the process the console it prints to: its parent's (started from a terminal), the one
// it already has (under Wine a console program hands its console to the windowed programs it
// starts, which Windows does not), or, with neither and a debugger present, a new one
// (OpenDebugConsole). True when the process then has a console: whoever started it reads what
// it prints there. False when it has none, as when started from a shortcut or Explorer. Main
// thread, once, before output starts.
bool AttachToConsole();

#endif  // RUNNER_CONSOLE_H_

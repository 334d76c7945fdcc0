#ifndef TESTING_CHILD_PROCESS_H_
#define TESTING_CHILD_PROCESS_H_

#include <chrono>
#include <mutex>
#include <optional>
#include <string>

#include "base/windows_support.h"

namespace testing_support {

// A program that a test starts and watches (Windows only): its process handle, what it wrote
// to standard output and error (collected on a thread of its own, so that a full pipe never
// blocks it), and its exit code. The process is ended if it still runs when the object goes.
class ChildProcess {
 public:
  // Starts `command_line` (the program's path first, quoted as needed) in `directory` (empty:
  // the test's own), with CreateProcessW's `creation_flags` (DETACHED_PROCESS: without this
  // process's console). Check started() for success.
  ChildProcess(const std::wstring& command_line, const std::wstring& directory = std::wstring(),
               DWORD creation_flags = 0);
  ~ChildProcess();

  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return process_.IsValid(); }
  DWORD id() const { return id_; }
  HANDLE handle() const { return process_.get(); }

  // Whether the process is still running.
  bool Running() const;

  // Waits up to `timeout` for the end; the exit code, or nothing if it still runs.
  std::optional<DWORD> Wait(std::chrono::milliseconds timeout);

  // What the process has written so far (all of it once it has ended and Wait returned).
  std::string Output();

 private:
  base::ScopedHandle process_;
  base::ScopedHandle output_read_;
  DWORD id_ = 0;
  base::ScopedHandle reader_thread_;
  std::mutex output_mutex_;  // Guards output_.
  std::string output_;

  static DWORD WINAPI ReadOutput(void* self);
};

// `text` quoted for a command line so that CommandLineToArgvW gives it back unchanged.
std::wstring QuoteArgument(const std::wstring& text);

}  // namespace testing_support

#endif  // TESTING_CHILD_PROCESS_H_

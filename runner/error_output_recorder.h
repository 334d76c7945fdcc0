#ifndef RUNNER_ERROR_OUTPUT_RECORDER_H_
#define RUNNER_ERROR_OUTPUT_RECORDER_H_

// Errors: none reported; when standard error cannot be redirected nothing is recorded and the
// output goes where it went before.

#include <cstddef>
#include <mutex>
#include <string>

#include "base/windows_support.h"

// Records what the process writes to its standard error while it lives, and still passes it on
// to where standard error went before (if anywhere): descriptor 2 of the C runtime, which every
// module of the program writes through (the engine's reasons, the wrapper's), points into a pipe
// meanwhile, which a thread of its own reads, so that no writer ever waits on a full pipe.
// Keeps the first kLimit bytes.
//
// For the start-up of wWinMain, which shows a person without a console why the start failed.
// Owned by its creator; created, finished and destroyed on one thread (the main thread), while
// any thread may write to standard error. One at a time.
class ErrorOutputRecorder {
 public:
  static constexpr size_t kLimit = size_t{16} * 1024;

  ErrorOutputRecorder();
  ~ErrorOutputRecorder();

  ErrorOutputRecorder(const ErrorOutputRecorder&) = delete;
  ErrorOutputRecorder& operator=(const ErrorOutputRecorder&) = delete;

  // Puts standard error back and returns what was written meanwhile; later calls return the
  // same text.
  std::string Finish();

 private:
  static DWORD WINAPI Read(void* self);

  base::ScopedHandle pipe_read_;
  base::ScopedHandle reader_;
  int saved_descriptor_ = -1;  // Descriptor 2 as it was; -1 when it was not open.
  bool recording_ = false;
  std::mutex mutex_;  // Guards text_ between the reader and Finish.
  std::string text_;
};

#endif  // RUNNER_ERROR_OUTPUT_RECORDER_H_

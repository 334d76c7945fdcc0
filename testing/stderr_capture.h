#ifndef TESTING_STDERR_CAPTURE_H_
#define TESTING_STDERR_CAPTURE_H_

#include <cstdio>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace testing_support {

// Collects what the process writes to its standard error while it lives, and puts standard
// error back afterwards: descriptor 2 points at a file of its own meanwhile. Every module's
// stderr, and std::cerr (which writes through stdio), end there. One capture at a time.
class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();

  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // What was written so far.
  std::string text() const;
  // The captured text split at line ends.
  std::vector<std::string> Lines() const;

 private:
  TempDir folder_;
  std::FILE* file_ = nullptr;  // Where descriptor 2 points while the capture lives.
  int saved_descriptor_ = -1;  // Descriptor 2 as it was.
};

}  // namespace testing_support

#endif  // TESTING_STDERR_CAPTURE_H_

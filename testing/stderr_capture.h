#ifndef TESTING_STDERR_CAPTURE_H_
#define TESTING_STDERR_CAPTURE_H_

#include <cstdio>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace testing_support {

// Collects what the process writes to its standard error while it lives, and puts standard
// error back afterwards: the C stream and descriptor 2, which every module of the process shares
// (their text goes to a file of its own), and this module's std::cerr (collected in memory). One
// capture at a time; std::cerr only from one thread at a time, as its collecting buffer is not
// synchronised.
class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();

  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // What was written so far: the C stream's text, then std::cerr's.
  std::string text() const;
  // The captured text split at line ends.
  std::vector<std::string> Lines() const;

 private:
  TempDir folder_;
  std::FILE* file_ = nullptr;  // Where descriptor 2 points while the capture lives.
  int saved_descriptor_ = -1;  // Descriptor 2 as it was.
  std::ostringstream cerr_text_;
  std::streambuf* previous_cerr_buffer_;
};

}  // namespace testing_support

#endif  // TESTING_STDERR_CAPTURE_H_

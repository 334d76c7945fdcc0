#ifndef TESTING_CERR_CAPTURE_H_
#define TESTING_CERR_CAPTURE_H_

#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace testing_support {

// Collects what this module writes to std::cerr while it lives, and restores the stream's
// buffer afterwards. Only for text written by the test's own threads, one at a time: the
// collecting buffer is not synchronised.
class CerrCapture {
 public:
  CerrCapture();
  ~CerrCapture();

  CerrCapture(const CerrCapture&) = delete;
  CerrCapture& operator=(const CerrCapture&) = delete;

  std::string text() const { return captured_.str(); }
  // The captured text split at line ends.
  std::vector<std::string> Lines() const;

 private:
  std::ostringstream captured_;
  std::streambuf* previous_;
};

}  // namespace testing_support

#endif  // TESTING_CERR_CAPTURE_H_

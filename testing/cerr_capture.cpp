/*
 * Swaps the buffer behind std::cerr for one in memory, so nested captures must end in reverse
 * order.
 */
#include "testing/cerr_capture.h"

#include <iostream>

namespace testing_support {

// captured_ is declared before previous_, so its buffer already exists here.
CerrCapture::CerrCapture() : previous_(std::cerr.rdbuf(captured_.rdbuf())) {}

CerrCapture::~CerrCapture() { std::cerr.rdbuf(previous_); }

std::vector<std::string> CerrCapture::Lines() const {
  std::vector<std::string> lines;
  std::istringstream input(captured_.str());
  std::string line;
  while (std::getline(input, line)) lines.push_back(line);
  return lines;
}

}  // namespace testing_support

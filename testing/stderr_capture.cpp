/*
 * Points descriptor 2 at a file in a temporary folder, so that output written past the stdio
 * stream lands there too. The constructor keeps a duplicate of the old descriptor, which the
 * destructor puts back. In between, text() reads the file through the same FILE that was opened
 * for it, and Lines() splits that text.
 */
#include "testing/stderr_capture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>

namespace testing_support {

StderrCapture::StderrCapture() {
  // Text still buffered from before the capture goes to the old target.
  std::fflush(stderr);
  file_ = std::fopen(folder_.Utf8PathOf("stderr.txt").c_str(), "w+b");
  if (file_ == nullptr) {
    ADD_FAILURE() << "standard error cannot be captured: no file for it";
    return;
  }
  saved_descriptor_ = dup(2);
  if (saved_descriptor_ < 0 || dup2(fileno(file_), 2) < 0) {
    ADD_FAILURE() << "standard error cannot be captured: its descriptor cannot be replaced";
  }
}

StderrCapture::~StderrCapture() {
  // Must come before the switch back, or buffered text would miss the file.
  std::fflush(stderr);
  if (saved_descriptor_ >= 0) {
    dup2(saved_descriptor_, 2);
    close(saved_descriptor_);
  }
  if (file_ != nullptr) std::fclose(file_);
}

std::string StderrCapture::text() const {
  std::string text;
  std::fflush(stderr);
  if (file_ != nullptr) {
    // Reading moves the offset that descriptor 2 shares to the end, where writing goes on.
    std::fseek(file_, 0, SEEK_SET);
    char buffer[4096];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof(buffer), file_)) > 0) text.append(buffer, read);
    std::fseek(file_, 0, SEEK_END);
  }
  return text;
}

std::vector<std::string> StderrCapture::Lines() const {
  std::vector<std::string> lines;
  // Empty lines stay and a last line needs no line end: "a\n\nb" gives "a", "" and "b".
  std::istringstream input(text());
  std::string line;
  while (std::getline(input, line)) lines.push_back(line);
  return lines;
}

}  // namespace testing_support

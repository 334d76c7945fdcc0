#ifndef TESTING_MIN_LOG_LEVEL_FIXTURE_H_
#define TESTING_MIN_LOG_LEVEL_FIXTURE_H_

#include <gtest/gtest.h>

#include "firebase/core/log.h"

namespace testing_support {

// The fixture of tests that change the process-wide minimum log level: after each test the
// level is what it was before, whatever the test set. Derive the suite's fixture from it.
//
// Errors: none; nothing here fails.
class MinLogLevelFixture : public ::testing::Test {
 protected:
  void SetUp() override { saved_level_ = firebase::GetMinLogLevel(); }
  void TearDown() override { firebase::SetMinLogLevel(saved_level_); }

 private:
  firebase::LogLevel saved_level_ = firebase::kLogLevelInfo;
};

}  // namespace testing_support

#endif  // TESTING_MIN_LOG_LEVEL_FIXTURE_H_

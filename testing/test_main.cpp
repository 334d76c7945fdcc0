// The main of every test program: starts the runtime's logging of support code as the Core
// plugin does in the product, so that tests see support code's lines in the runtime's log.

#include <gtest/gtest.h>

#include "firebase/core/log.h"

int main(int argc, char** argv) {
  firebase::InstallSupportLogHook();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

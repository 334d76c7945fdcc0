#include <filesystem>

#include "testing/thread_count.h"

namespace testing_support {

int ThreadCount() {
  std::error_code error;
  int count = 0;
  for (std::filesystem::directory_iterator entry("/proc/self/task", error), end;
       !error && entry != end; entry.increment(error)) {
    ++count;
  }
  return error ? -1 : count;
}

}  // namespace testing_support

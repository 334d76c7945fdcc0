/*
 * Counts the entries of the process's own folders under /proc, which list one per thread and one
 * per open descriptor.
 */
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
  // An error midway also gives -1, never a partial count.
  return error ? -1 : count;
}

int OpenFileCount() {
  std::error_code error;
  int count = 0;
  for (std::filesystem::directory_iterator entry("/proc/self/fd", error), end;
       !error && entry != end; entry.increment(error)) {
    ++count;
  }
  // Less the one that reads the folder.
  return error ? -1 : count - 1;
}

}  // namespace testing_support

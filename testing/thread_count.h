#ifndef TESTING_THREAD_COUNT_H_
#define TESTING_THREAD_COUNT_H_

namespace testing_support {

// How many threads the calling process has right now, as the system counts them (sanitizer
// and runtime threads included); -1 when it cannot be told. For tests that check that threads
// go away again.
int ThreadCount();

// How many files (descriptors; on Windows handles of any kind) the calling process has open
// right now; -1 when it cannot be told. For tests that check that waits leave none behind.
int OpenFileCount();

}  // namespace testing_support

#endif  // TESTING_THREAD_COUNT_H_

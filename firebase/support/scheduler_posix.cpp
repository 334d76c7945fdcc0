/*
 * Reads the tick clock in whole milliseconds, unaffected by changes of the wall clock.
 */
#include <time.h>

#include "firebase/support/scheduler.h"

namespace firebase {

uint64_t TickClockMilliseconds() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Both parts truncate: 2 s and 1999999 ns give 2001.
  return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

}  // namespace firebase

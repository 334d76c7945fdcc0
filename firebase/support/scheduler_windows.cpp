/*
 * Reads the system tick count, whose 64 bits avoid the 49.7-day wrap of GetTickCount.
 */
#include "base/windows_support.h"
#include "firebase/support/scheduler.h"

namespace firebase {

uint64_t TickClockMilliseconds() { return GetTickCount64(); }

}  // namespace firebase

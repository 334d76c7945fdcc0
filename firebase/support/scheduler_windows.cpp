#include "firebase/support/scheduler.h"
#include "firebase/support/windows_support.h"

namespace firebase {

uint64_t TickClockMilliseconds() { return GetTickCount64(); }

}  // namespace firebase

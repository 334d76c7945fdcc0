/*
 * Converts with gmtime_r, which fills the caller's struct instead of a shared static one.
 */
#include <time.h>

#include "firebase/heartbeat/date_provider.h"

namespace firebase {
namespace internal {

bool ToUtcCalendarTime(std::time_t time, std::tm* calendar_time) {
  return gmtime_r(&time, calendar_time) != nullptr;
}

}  // namespace internal
}  // namespace firebase

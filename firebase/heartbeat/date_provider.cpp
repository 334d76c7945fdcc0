/*
 * Reads the clock anew on each call and formats the UTC day, giving up before formatting when the
 * conversion fails.
 */
#include "firebase/heartbeat/date_provider.h"

#include <iomanip>
#include <sstream>

namespace firebase {

DateProvider::~DateProvider() = default;

std::string DateProviderImpl::CurrentDate() const {
  std::tm utc{};
  if (!internal::ToUtcCalendarTime(std::time(nullptr), &utc)) return std::string();
  std::ostringstream text;
  text << std::put_time(&utc, "%Y-%m-%d");
  return text.str();
}

}  // namespace firebase

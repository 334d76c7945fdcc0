#ifndef FIREBASE_HEARTBEAT_DATE_PROVIDER_H_
#define FIREBASE_HEARTBEAT_DATE_PROVIDER_H_

// Errors: nothing throws or logs; a clock that cannot be read gives an empty date.

#include <ctime>
#include <string>

namespace firebase {

// Tells the heartbeat controller which day it is. The app owns one next to its controller;
// tests give the controller one of their own. `CurrentDate` is called on the controller's
// worker thread.
class DateProvider {
 public:
  virtual ~DateProvider();
  // Today's date as "%Y-%m-%d" (2024-03-07): byte order is date order.
  virtual std::string CurrentDate() const = 0;
};

// Today in UTC, from the system clock.
class DateProviderImpl : public DateProvider {
 public:
  std::string CurrentDate() const override;
};

namespace internal {

// `time` as UTC calendar time, without shared state (any thread may call it).
bool ToUtcCalendarTime(std::time_t time, std::tm* calendar_time);

}  // namespace internal
}  // namespace firebase

#endif  // FIREBASE_HEARTBEAT_DATE_PROVIDER_H_

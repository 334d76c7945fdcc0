#include "firebase/app/heartbeat/heartbeat_controller.h"

#include <vector>

#include "firebase/app/library_registry.h"

namespace firebase {

HeartbeatController::HeartbeatController(const std::string& storage_key, const LoggerBase& logger,
                                         const DateProvider& date_provider)
    : storage_(storage_key, logger), date_provider_(&date_provider) {}

HeartbeatController::~HeartbeatController() {
  // Tasks use the fields below the scheduler, which go before it: the worker has to end
  // first.
  scheduler_.Shutdown();
}

void HeartbeatController::RecordHeartbeat() {
  scheduler_.Schedule([this] { RecordHeartbeatTask(); });
}

void HeartbeatController::RecordHeartbeatTask() {
  const std::string agent = GetUserAgent();
  const std::string today = date_provider_->CurrentDate();
  // Without a date there is nothing to record, and an empty date would sort before all.
  if (today.empty()) return;
  if (!last_logged_date_.empty() && !(last_logged_date_ < today)) return;

  HeartbeatLog log;
  if (!storage_.Load(&log)) return;
  // A later date in the file means the clock went back: that day is recorded already.
  if (!log.last_logged_date.empty() && !(log.last_logged_date < today)) {
    last_logged_date_ = log.last_logged_date;
    return;
  }

  log.last_logged_date = today;
  std::vector<std::string>& dates = log.heartbeats[agent];
  dates.push_back(today);
  if (dates.size() > kMaxDatesPerAgent) dates.erase(dates.begin());
  if (storage_.Save(log)) last_logged_date_ = today;
}

}  // namespace firebase

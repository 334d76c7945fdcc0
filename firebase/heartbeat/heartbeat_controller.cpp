#include "firebase/heartbeat/heartbeat_controller.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "base/lock.h"
#include "base/thread_annotations.h"
#include "firebase/core/library_registry.h"
#include "firebase/encodings/base64.h"
#include "firebase/encodings/gzip.h"
#include "firebase/encodings/variant.h"
#include "firebase/encodings/variant_conversions.h"
#include "firebase/support/semaphore.h"

namespace firebase {
namespace {

int64_t SystemSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t year_of_era = year - era * 400;
  const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

std::string CivilFromDays(int64_t days) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t day_of_era = days - era * 146097;
  const int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t shifted_month = (5 * day_of_year + 2) / 153;
  const int64_t day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
  const int64_t month = shifted_month + (shifted_month < 10 ? 3 : -9);
  const int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  char text[64];
  std::snprintf(text, sizeof(text), "%04lld-%02lld-%02lld", static_cast<long long>(year),
                static_cast<long long>(month), static_cast<long long>(day));
  return text;
}

// The day after `date` ("%Y-%m-%d"); empty when `date` is not such a date.
std::string DayAfter(const std::string& date) {
  int year = 0, month = 0, day = 0;
  char end = 0;
  if (date.size() != 10 ||
      std::sscanf(date.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &end) != 3 || month < 1 ||
      month > 12 || day < 1 || day > 31) {
    return std::string();
  }
  return CivilFromDays(DaysFromCivil(year, month, day) + 1);
}

// A stored date that only a wrong clock can have written: later than tomorrow.
bool IsClockError(const std::string& stored_date, const std::string& tomorrow) {
  return !tomorrow.empty() && tomorrow < stored_date;
}

// Puts `today` into a user agent's dates, which stay unique and oldest first (those of older
// builds are put in that order first), and keeps `kMaxDatesPerAgent` of them: over that, the
// dates that a wrong clock wrote go first, the furthest ahead first, then the oldest.
void AddDate(const std::string& today, const std::string& tomorrow, size_t most,
             std::vector<std::string>* dates) {
  std::sort(dates->begin(), dates->end());
  dates->erase(std::unique(dates->begin(), dates->end()), dates->end());
  const auto at = std::lower_bound(dates->begin(), dates->end(), today);
  if (at == dates->end() || *at != today) dates->insert(at, today);
  while (dates->size() > most) {
    if (IsClockError(dates->back(), tomorrow)) {
      dates->pop_back();
    } else {
      dates->erase(dates->begin());
    }
  }
}

// What the payload hands out of `log`: each agent's dates once and oldest first, without the
// dates that a wrong clock wrote.
HeartbeatLog TrueDatesOf(HeartbeatLog log, const std::string& tomorrow) {
  for (auto& [agent, dates] : log.heartbeats) {
    dates.erase(std::remove_if(
                    dates.begin(), dates.end(),
                    [&tomorrow](const std::string& date) { return IsClockError(date, tomorrow); }),
                dates.end());
    std::sort(dates.begin(), dates.end());
    dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
  }
  return log;
}

}  // namespace

// What a hand-out shares with its task, which may run after the caller stopped waiting. The
// task takes from the file only while the caller still waits for it, and from then on the
// caller waits until the task is done.
struct HeartbeatController::HandOutState {
  enum class Stage { kWaiting, kTaking, kAbandoned };

  // Called by the task under the file's lock, before it changes the file: false when the
  // caller has stopped waiting, and the task must then change nothing.
  bool BeginTaking() {
    base::AutoLock hold(lock);
    if (stage == Stage::kAbandoned) return false;
    stage = Stage::kTaking;
    return true;
  }
  bool abandoned() {
    base::AutoLock hold(lock);
    return stage == Stage::kAbandoned;
  }
  // Called by the caller that stops waiting: true when the task has not begun to take, and
  // now never will.
  bool Abandon() {
    base::AutoLock hold(lock);
    if (stage != Stage::kWaiting) return false;
    stage = Stage::kAbandoned;
    return true;
  }

  base::Lock lock;
  Stage stage GUARDED_BY(lock) = Stage::kWaiting;
  std::string text;  // Written by the task before `done` is posted.
  Semaphore done{0};
};

HeartbeatController::HeartbeatController(const std::string& storage_key, const LoggerBase& logger,
                                         const DateProvider& date_provider)
    : storage_(storage_key, logger),
      logger_(&logger),
      date_provider_(&date_provider),
      clock_(&SystemSeconds) {}

HeartbeatController::~HeartbeatController() {
  // The due tasks still run, but closing the program waits for another process's lock once,
  // not once per task.
  storage_.LimitLockWaitsUntil(std::chrono::steady_clock::now() +
                               std::chrono::milliseconds(HeartbeatStorage::kLockWaitMilliseconds));
  // Tasks use the fields below the scheduler, which go before it: the worker has to end
  // first.
  scheduler_.Shutdown();
}

void HeartbeatController::ReportClockError(const std::string& stored_date,
                                           const std::string& today) {
  if (clock_error_reported_) return;
  clock_error_reported_ = true;
  logger_->LogWarning(
      "'%s' holds %s as the last heartbeat date, more than a day after today (%s): the clock was "
      "wrong when it was stored; recording today.",
      NativeToUtf8(storage_.file_path()).c_str(), stored_date.c_str(), today.c_str());
}

void HeartbeatController::RecordHeartbeat() {
  scheduler_.Schedule([this] { RecordHeartbeatTask(); });
}

void HeartbeatController::RecordHeartbeatTask() {
  const std::string agent = GetUserAgent();
  const std::string today = date_provider_->CurrentDate();
  // Without a date there is nothing to record, and an empty date would sort before all.
  if (today.empty()) return;
  const std::string tomorrow = DayAfter(today);
  if (!last_logged_date_.empty() && !(last_logged_date_ < today) &&
      !IsClockError(last_logged_date_, tomorrow)) {
    return;
  }

  std::string logged_date;
  std::string wrong_date;
  HeartbeatStorage::BudgetRanking ranking;
  ranking.latest_true_date = tomorrow;
  ranking.kept_agent = agent;
  const bool done = storage_.Update(
      [&](HeartbeatLog* log) {
        // A later date in the file means the clock went back a little, or another process of the
        // app recorded today already; a date beyond tomorrow, that the clock was wrong.
        if (!log->last_logged_date.empty() && !(log->last_logged_date < today)) {
          if (!IsClockError(log->last_logged_date, tomorrow)) {
            logged_date = log->last_logged_date;
            return false;
          }
          wrong_date = log->last_logged_date;
        }
        log->last_logged_date = today;
        AddDate(today, tomorrow, kMaxDatesPerAgent, &log->heartbeats[agent]);
        logged_date = today;
        return true;
      },
      ranking);
  if (!wrong_date.empty()) ReportClockError(wrong_date, today);
  if (done) last_logged_date_ = logged_date;
}

std::string HeartbeatController::TakeStoredHeartbeatsPayload() {
  return HandOut(&last_payload_time_, [this](HandOutState* hand_out) { PayloadTask(hand_out); });
}

std::string HeartbeatController::TakeTodaysUserAgent() {
  return HandOut(&last_today_time_,
                 [this](HandOutState* hand_out) { TodaysUserAgentTask(hand_out); });
}

std::string HeartbeatController::HandOut(int64_t* last_time,
                                         std::function<void(HandOutState*)> task) {
  const int64_t now = clock_();
  if (std::difftime(static_cast<std::time_t>(now), static_cast<std::time_t>(*last_time)) <
      kHandOutIntervalSeconds) {
    return std::string();
  }
  *last_time = now;

  auto shared = std::make_shared<HandOutState>();
  scheduler_.Schedule([shared, task = std::move(task)] {
    // One that nobody waits for any more does not even wait for the file's lock.
    if (!shared->abandoned()) task(shared.get());
    shared->done.Post();
  });
  if (!shared->done.TimedWait(kHandOutWaitMilliseconds)) {
    if (shared->Abandon()) return std::string();
    // The task holds the lock and is taking from the file: what it takes is ours to return.
    shared->done.Wait();
  }
  return shared->text;
}

void HeartbeatController::PayloadTask(HandOutState* hand_out) {
  const std::string today = date_provider_->CurrentDate();
  if (today == last_flushed_date_) return;
  const std::string tomorrow = DayAfter(today);

  HeartbeatLog taken;
  const bool done = storage_.Update([&](HeartbeatLog* log) {
    if (log->heartbeats.empty() || !hand_out->BeginTaking()) return false;
    taken = std::move(*log);
    *log = HeartbeatLog();
    log->last_logged_date = taken.last_logged_date;
    if (IsClockError(taken.last_logged_date, tomorrow)) {
      // Not kept: it would hold every recording back until that day. The newest date that a
      // right clock wrote stands in for it.
      log->last_logged_date.clear();
      for (const auto& [agent, dates] : taken.heartbeats) {
        for (const std::string& date : dates) {
          if (log->last_logged_date < date && !IsClockError(date, tomorrow)) {
            log->last_logged_date = date;
          }
        }
      }
    }
    return true;
  });
  if (!done || taken.heartbeats.empty()) return;

  last_flushed_date_ = today;
  hand_out->text = EncodePayload(TrueDatesOf(std::move(taken), tomorrow));
}

void HeartbeatController::TodaysUserAgentTask(HandOutState* hand_out) {
  const std::string today = date_provider_->CurrentDate();
  if (today == last_flushed_date_ || today == last_today_flushed_date_) return;

  std::string agent_taken;
  HeartbeatStorage::BudgetRanking ranking;
  ranking.latest_true_date = DayAfter(today);
  const bool done = storage_.Update(
      [&](HeartbeatLog* log) {
        for (auto& [agent, dates] : log->heartbeats) {
          if (std::find(dates.begin(), dates.end(), today) == dates.end()) continue;
          if (agent.empty() || !hand_out->BeginTaking()) return false;
          // Every copy of the date (an older build may have written it twice), or the payload
          // would hand it out again. The agent keeps its (possibly empty) list: its older
          // dates still belong to it.
          dates.erase(std::remove(dates.begin(), dates.end(), today), dates.end());
          agent_taken = agent;
          return true;
        }
        return false;
      },
      ranking);
  if (!done || agent_taken.empty()) return;
  last_today_flushed_date_ = today;
  hand_out->text = agent_taken;
}

std::string HeartbeatController::EncodePayload(const HeartbeatLog& log) {
  Variant heartbeats = Variant::EmptyVector();
  for (const auto& [agent, dates] : log.heartbeats) {
    Variant entry = Variant::EmptyMap();
    entry.map()[Variant("agent")] = Variant(agent);
    Variant& date_list = entry.map()[Variant("dates")];
    date_list = Variant::EmptyVector();
    for (const std::string& date : dates) date_list.vector().emplace_back(date);
    heartbeats.vector().push_back(std::move(entry));
  }
  Variant payload = Variant::EmptyMap();
  payload.map()[Variant("heartbeats")] = std::move(heartbeats);
  payload.map()[Variant("version")] = Variant(kPayloadVersion);
  const std::string json = WriteJsonText(payload);

  // The room that deflate needs at worst, counted as a 32-bit size.
  const uint32_t room =
      static_cast<uint32_t>(ZLib::MaxCompressedSize(static_cast<uint32_t>(json.size())));
  std::string compressed(room, '\0');
  size_t compressed_size = compressed.size();
  ZLib zlib;
  zlib.SetGzipHeaderMode();
  if (zlib.Compress(reinterpret_cast<uint8_t*>(&compressed[0]), &compressed_size,
                    reinterpret_cast<const uint8_t*>(json.data()), json.size()) != ZLib::kOk) {
    return std::string();
  }
  compressed.resize(compressed_size);

  std::string encoded;
  if (!EncodeBase64(compressed, &encoded, /*web_safe=*/true, /*keep_padding=*/false) ||
      encoded.size() > kMaxPayloadLength) {
    return std::string();
  }
  return encoded;
}

std::string HeartbeatController::DecodePayload(const std::string& payload) {
  std::string compressed;
  if (!DecodeBase64(payload, &compressed)) return std::string();
  std::vector<uint8_t> text;
  size_t max_size = kMaxDecodedPayloadSize;
  ZLib zlib;
  zlib.SetGzipHeaderMode();
  if (zlib.UncompressAllocating(&text, &max_size,
                                reinterpret_cast<const uint8_t*>(compressed.data()),
                                compressed.size()) != ZLib::kOk) {
    return std::string();
  }
  return std::string(text.begin(), text.end());
}

}  // namespace firebase

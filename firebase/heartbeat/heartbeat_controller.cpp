#include "firebase/heartbeat/heartbeat_controller.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "firebase/core/library_registry.h"
#include "firebase/encodings/base64.h"
#include "firebase/encodings/gzip.h"
#include "firebase/encodings/variant.h"
#include "firebase/encodings/variant_conversions.h"
#include "firebase/support/semaphore.h"

namespace firebase {
namespace {

int64_t SystemSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

// What a hand-out shares with its task: the task may finish after the caller stopped waiting.
struct HandOutResult {
  std::string text;
  Semaphore done{0};
};

}  // namespace

HeartbeatController::HeartbeatController(const std::string& storage_key, const LoggerBase& logger,
                                         const DateProvider& date_provider)
    : storage_(storage_key, logger), date_provider_(&date_provider), clock_(&SystemSeconds) {}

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

  std::string logged_date;
  const bool done = storage_.Update([&](HeartbeatLog* log) {
    // A later date in the file means the clock went back, or another process of the app
    // recorded today already.
    if (!log->last_logged_date.empty() && !(log->last_logged_date < today)) {
      logged_date = log->last_logged_date;
      return false;
    }
    log->last_logged_date = today;
    std::vector<std::string>& dates = log->heartbeats[agent];
    dates.push_back(today);
    if (dates.size() > kMaxDatesPerAgent) dates.erase(dates.begin());
    logged_date = today;
    return true;
  });
  if (done) last_logged_date_ = logged_date;
}

std::string HeartbeatController::TakeStoredHeartbeatsPayload() {
  return HandOut(&last_payload_time_, [this](std::string* result) { PayloadTask(result); });
}

std::string HeartbeatController::TakeTodaysUserAgent() {
  return HandOut(&last_today_time_, [this](std::string* result) { TodaysUserAgentTask(result); });
}

std::string HeartbeatController::HandOut(int64_t* last_time,
                                         std::function<void(std::string*)> task) {
  const int64_t now = clock_();
  if (std::difftime(static_cast<std::time_t>(now), static_cast<std::time_t>(*last_time)) <
      kHandOutIntervalSeconds) {
    return std::string();
  }
  *last_time = now;

  auto shared = std::make_shared<HandOutResult>();
  scheduler_.Schedule([shared, task = std::move(task)] {
    task(&shared->text);
    shared->done.Post();
  });
  if (!shared->done.TimedWait(kHandOutWaitMilliseconds)) return std::string();
  return shared->text;
}

void HeartbeatController::PayloadTask(std::string* result) {
  const std::string today = date_provider_->CurrentDate();
  if (today == last_flushed_date_) return;

  HeartbeatLog taken;
  const bool done = storage_.Update([&taken](HeartbeatLog* log) {
    if (log->heartbeats.empty()) return false;
    taken = std::move(*log);
    *log = HeartbeatLog();
    log->last_logged_date = taken.last_logged_date;
    return true;
  });
  if (!done || taken.heartbeats.empty()) return;

  last_flushed_date_ = today;
  *result = EncodePayload(taken);
}

void HeartbeatController::TodaysUserAgentTask(std::string* result) {
  const std::string today = date_provider_->CurrentDate();
  if (today == last_flushed_date_ || today == last_today_flushed_date_) return;

  std::string agent_taken;
  const bool done = storage_.Update([&](HeartbeatLog* log) {
    for (auto& [agent, dates] : log->heartbeats) {
      auto date = std::find(dates.begin(), dates.end(), today);
      if (date == dates.end()) continue;
      // The agent keeps its (possibly empty) list: its older dates still belong to it.
      dates.erase(date);
      if (agent.empty()) return false;
      agent_taken = agent;
      return true;
    }
    return false;
  });
  if (!done || agent_taken.empty()) return;
  last_today_flushed_date_ = today;
  *result = agent_taken;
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

#include "firebase/heartbeat/heartbeat_log.h"

#include <flatbuffers/flatbuffers.h>

#include <utility>

#include "firebase/heartbeat/heartbeat_file_generated.h"

namespace firebase {
namespace {

// Whether copying out every string that `root` names, each as often as it is named, would
// take more than `limit` (see `kMaxDecodedSize`). Counts without copying: one step per offset,
// of which a verified buffer holds at most a quarter of its size.
bool DecodedSizeExceeds(const heartbeat_file::Log& root, size_t limit) {
  size_t total = 0;
  // A missing date or agent decodes as an empty text, and is written as one again.
  const auto add = [&total, limit](const flatbuffers::String* text) {
    total += (text != nullptr ? text->size() : 0) + kDecodedStringOverhead;
    return total > limit;
  };
  if (add(root.latest_date())) return true;
  if (root.entries() == nullptr) return false;
  for (const heartbeat_file::Entry* entry : *root.entries()) {
    // Each entry costs its agent's text even when it repeats one: the look-up copies it.
    if (add(entry->agent())) return true;
    if (entry->dates() == nullptr) continue;
    for (const flatbuffers::String* date : *entry->dates()) {
      if (add(date)) return true;
    }
  }
  return false;
}

}  // namespace

std::vector<uint8_t> EncodeHeartbeatLog(const HeartbeatLog& log) {
  flatbuffers::FlatBufferBuilder builder(1024);
  // Children before their parents, and each table's fields in the order of the stored files.
  auto latest_date = builder.CreateString(log.last_logged_date);
  std::vector<flatbuffers::Offset<heartbeat_file::Entry>> entries;
  entries.reserve(log.heartbeats.size());
  for (const auto& [agent, dates] : log.heartbeats) {
    auto agent_offset = builder.CreateString(agent);
    std::vector<flatbuffers::Offset<flatbuffers::String>> date_offsets;
    date_offsets.reserve(dates.size());
    for (const std::string& date : dates) date_offsets.push_back(builder.CreateString(date));
    auto dates_offset = builder.CreateVector(date_offsets);
    heartbeat_file::EntryBuilder entry(builder);
    entry.add_dates(dates_offset);
    entry.add_agent(agent_offset);
    entries.push_back(entry.Finish());
  }
  auto entries_offset = builder.CreateVector(entries);
  heartbeat_file::LogBuilder root(builder);
  root.add_entries(entries_offset);
  root.add_latest_date(latest_date);
  builder.Finish(root.Finish());
  // The builder owns its memory and frees it on return, so the finished bytes are copied out;
  // their pointer may be asked for only after Finish.
  return std::vector<uint8_t>(builder.GetBufferPointer(),
                              builder.GetBufferPointer() + builder.GetSize());
}

HeartbeatLog DecodeHeartbeatLog(const uint8_t* data, size_t size) {
  HeartbeatLog log;
  static_cast<void>(DecodeHeartbeatLog(data, size, &log));
  return log;
}

bool DecodeHeartbeatLog(const uint8_t* data, size_t size, HeartbeatLog* out) {
  if (data == nullptr) return false;
  flatbuffers::Verifier verifier(data, size);
  if (!heartbeat_file::VerifyLogBuffer(verifier)) return false;
  const heartbeat_file::Log* root = heartbeat_file::GetLog(data);
  if (DecodedSizeExceeds(*root, kMaxDecodedSize)) return false;

  HeartbeatLog log;
  if (root->latest_date() != nullptr) log.last_logged_date = root->latest_date()->str();
  if (root->entries() != nullptr) {
    for (const heartbeat_file::Entry* entry : *root->entries()) {
      // The list exists even for an entry without dates: an agent may keep an empty list.
      std::vector<std::string>& dates =
          log.heartbeats[entry->agent() != nullptr ? entry->agent()->str() : std::string()];
      if (entry->dates() == nullptr) continue;
      for (const flatbuffers::String* date : *entry->dates()) dates.push_back(date->str());
    }
  }
  *out = std::move(log);
  return true;
}

}  // namespace firebase

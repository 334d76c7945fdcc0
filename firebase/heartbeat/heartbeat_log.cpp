/*
 * Turns a HeartbeatLog into the bytes of one FlatBuffers buffer and back. Encoding walks the
 * agents in map order, so equal logs are built by the same steps. Decoding verifies the bytes
 * first, then fills a local log that reaches the caller only once complete; the overload returning
 * a log relies on this to give an empty one for rejected bytes.
 */
#include "firebase/heartbeat/heartbeat_log.h"

#include <flatbuffers/flatbuffers.h>

#include <utility>

#include "firebase/heartbeat/heartbeat_file_generated.h"

namespace firebase {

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
  // The accessors below follow offsets without bounds checks, so no field is read before the
  // verifier has passed the buffer.
  if (!heartbeat_file::VerifyLogBuffer(verifier)) return false;

  HeartbeatLog log;
  const heartbeat_file::Log* root = heartbeat_file::GetLog(data);
  if (root->latest_date() != nullptr) log.last_logged_date = root->latest_date()->str();
  if (root->entries() != nullptr) {
    for (const heartbeat_file::Entry* entry : *root->entries()) {
      // The list exists even for an entry without dates: an agent may keep an empty list.
      std::vector<std::string>& dates =
          log.heartbeats[entry->agent() != nullptr ? entry->agent()->str() : std::string()];
      if (entry->dates() == nullptr) continue;
      // Appending is what merges repeated agents: entries A [D1] and A [D2] give A the dates D1,
      // D2.
      for (const flatbuffers::String* date : *entry->dates()) dates.push_back(date->str());
    }
  }
  *out = std::move(log);
  return true;
}

}  // namespace firebase

#ifndef FIREBASE_HEARTBEAT_HEARTBEAT_LOG_H_
#define FIREBASE_HEARTBEAT_HEARTBEAT_LOG_H_

// Errors: nothing here logs; bytes that are not a valid heartbeat buffer, or would decode into
// more than `kMaxDecodedSize`, decode to an empty record. Only a failing allocation throws
// (`std::bad_alloc`), and decoding allocates at most `kMaxDecodedSize` and a little more.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace firebase {

// The logged heartbeats of one app, in memory: the date of the most recent one and, per user
// agent, the dates on which one was logged. A plain value; copies are independent.
struct HeartbeatLog {
  // "%Y-%m-%d"; empty when no heartbeat was logged.
  std::string last_logged_date;
  // User agent -> dates, oldest first. Keys in byte-wise order.
  std::map<std::string, std::vector<std::string>> heartbeats;

  friend bool operator==(const HeartbeatLog& a, const HeartbeatLog& b) {
    return a.last_logged_date == b.last_logged_date && a.heartbeats == b.heartbeats;
  }
  friend bool operator!=(const HeartbeatLog& a, const HeartbeatLog& b) { return !(a == b); }
};

// The bytes of the heartbeat file for `log`: one FlatBuffers buffer of heartbeat_file.fbs,
// without file identifier, every field present (empty strings and vectors included).
std::vector<uint8_t> EncodeHeartbeatLog(const HeartbeatLog& log);

// The most memory that decoding one buffer may take, counted as the bytes of every string it
// copies out plus `kDecodedStringOverhead` for each. A buffer may let many offsets name one
// string, so a small one could otherwise decode into gigabytes; one that names each string
// once (as every buffer written by `EncodeHeartbeatLog` does) takes at most four times its
// size, so eight times the 512,000 bytes that a load reads is far above any such file.
inline constexpr size_t kMaxDecodedSize = size_t{8} * 512000;
inline constexpr size_t kDecodedStringOverhead = 32;

// The record held by `size` bytes at `data`, after the FlatBuffers verifier (default options)
// has accepted them and the record is found to take no more than `kMaxDecodedSize`; an empty
// record when it does not. A field missing from a verified buffer reads as empty, and entries
// that repeat a user agent are merged in file order.
HeartbeatLog DecodeHeartbeatLog(const uint8_t* data, size_t size);

// The same, telling a buffer that verifies (true, `*log` replaced) from one that does not
// (false, `*log` untouched), so that a damaged file is not mistaken for an empty history.
[[nodiscard]] bool DecodeHeartbeatLog(const uint8_t* data, size_t size, HeartbeatLog* log);

}  // namespace firebase

#endif  // FIREBASE_HEARTBEAT_HEARTBEAT_LOG_H_

#include "crash/log_ring.h"

#include "firebase/core/log.h"

namespace crash {
namespace {

// The sink that was in place before the ring, and its data; set once at start, before other
// threads log, and read under the log mutex (the sink runs there).
firebase::LogSink g_next_sink = nullptr;
void* g_next_sink_data = nullptr;

void RingSink(firebase::LogLevel level, const char* message, void* ring) {
  static_cast<LogRing*>(ring)->Add(firebase::LogLevelPrefix(level), message);
  g_next_sink(level, message, g_next_sink_data);
}

size_t CopyCut(char* to, size_t room, const char* from) {
  size_t copied = 0;
  if (from == nullptr) return 0;
  while (copied < room && from[copied] != '\0') {
    to[copied] = from[copied];
    ++copied;
  }
  return copied;
}

}  // namespace

void LogRing::Add(const char* prefix, const char* text) {
  uint64_t count = count_.load(std::memory_order_relaxed);
  char* slot = slots_[count % kSlots];
  size_t length = CopyCut(slot, kLineSize - 1, prefix);
  length += CopyCut(slot + length, kLineSize - 1 - length, text);
  slot[length] = '\0';
  count_.store(count + 1, std::memory_order_release);
}

void InstallLogRing(LogRing* ring) {
  g_next_sink = firebase::GetLogSink(&g_next_sink_data);
  firebase::SetLogSink(&RingSink, ring);
}

}  // namespace crash

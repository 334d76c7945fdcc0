#ifndef CRASH_LOG_RING_H_
#define CRASH_LOG_RING_H_

// Errors: nothing here fails; a line longer than a slot is cut.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace crash {

// The last log lines of the process, kept for a crash report: a fixed ring of text slots that
// the log sink fills as it writes (`InstallLogRing`) and that the crash handler reads without a
// lock and without allocating. One writer at a time (the log serialises its sink calls); the
// reader may run at any moment on any thread, also while a line is being written.
//
// Owned by whoever installs it, for the rest of the process (the crash handler keeps a pointer);
// constant-initialisable, so it can be a plain static.
class LogRing {
 public:
  static constexpr size_t kLines = 64;
  // Bytes of one slot, its terminating zero included: longer lines are cut.
  static constexpr size_t kLineSize = 256;

  constexpr LogRing() = default;
  LogRing(const LogRing&) = delete;
  LogRing& operator=(const LogRing&) = delete;

  // Adds one line: `prefix` then `text` (either may be null), cut to the slot.
  void Add(const char* prefix, const char* text);

  // Calls `visit(line)` for each of the last kLines lines, oldest first. The slot being written
  // at this moment is never among them: the ring has one slot more than it hands out.
  template <typename Visit>
  void ForEachLine(Visit visit) const {
    uint64_t count = count_.load(std::memory_order_acquire);
    uint64_t first = count > kLines ? count - kLines : 0;
    for (uint64_t i = first; i < count; ++i) visit(static_cast<const char*>(slots_[i % kSlots]));
  }

 private:
  static constexpr size_t kSlots = kLines + 1;
  char slots_[kSlots][kLineSize] = {};
  std::atomic<uint64_t> count_{0};
};

// Puts `ring` in front of the log's current sink: every line that reaches the sink is added to
// the ring (with the prefix the default sink writes), then handed on unchanged to the sink that
// was there, so that what the log writes and when the process ends on an assertion stay as they
// were. Call once, at start, before other threads log; `ring` lives for the rest of the process.
void InstallLogRing(LogRing* ring);

}  // namespace crash

#endif  // CRASH_LOG_RING_H_

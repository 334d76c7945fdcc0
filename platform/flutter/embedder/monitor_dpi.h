#ifndef PLATFORM_FLUTTER_EMBEDDER_MONITOR_DPI_H_
#define PLATFORM_FLUTTER_EMBEDDER_MONITOR_DPI_H_

// The DPI that FlutterDesktopGetDpiForMonitor reports for every monitor in place of the
// system's answer: 0, the system's answer, unless a test set another (engine_testing.h).
// Process-wide; any thread may read or set it.
//
// Errors: none; nothing here fails.

#include <atomic>

namespace tarvel_engine {

std::atomic<unsigned>& MonitorDpiOverride();

}  // namespace tarvel_engine

#endif  // PLATFORM_FLUTTER_EMBEDDER_MONITOR_DPI_H_

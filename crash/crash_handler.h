#ifndef CRASH_CRASH_HANDLER_H_
#define CRASH_CRASH_HANDLER_H_

// Errors: installing reports failure with false (and installs nothing); a crash never reports
// back: the process ends with its code whether or not the report could be written.

#include <filesystem>

#include "crash/log_ring.h"

namespace crash {

// The reports folder's name under the local application-data folder.
constexpr char kReportFolderName[] = "tarvel-crash-reports";

// The folder crash reports go to: kReportFolderName under the user's local application-data
// folder; empty when the system names none.
std::filesystem::path DefaultReportFolder();

// The process's one crash handler. Installed first thing in the process, it catches unhandled
// structured exceptions of every thread, std::abort (SIGABRT), std::terminate of this module's
// C++ runtime, and the C runtime's pure-virtual-call and invalid-parameter handlers; it writes a
// text report and a minidump into `folder` and ends the process with the exception's code (or
// one of the kExitCode values of crash_report.h). See crash_handler_windows.cpp for what it
// does and does not do in a broken process.
//
// Everything the handler needs is made here: the file paths, the buffers, and a thread of its
// own that writes the report while the crashing thread waits; older reports are trimmed so that
// at most kReportsKept remain after a crash. The folder itself is made by the first crash (its
// last component only), so that a program that never crashes leaves nothing behind. `version` and
// `log` (may be null) must live for the rest of the process. Call once, on the main thread, before
// any other thread runs; returns false, installing nothing, when the writer thread cannot be made.
bool InstallCrashHandler(const std::filesystem::path& folder, const char* version,
                         const LogRing* log);

}  // namespace crash

#endif  // CRASH_CRASH_HANDLER_H_

#ifndef FIREBASE_SUPPORT_FAILED_CHECK_H_
#define FIREBASE_SUPPORT_FAILED_CHECK_H_

// Errors: system failures and misuse raise std::system_error; results that report failure
// are [[nodiscard]].

namespace firebase {

// Support code sits below logging, so it reports a failed internal check through this hook.
// The runtime's logging installs a reporter that logs the expression at the Assert level;
// until one is installed, the expression goes to standard error and the process aborts.
using FailedCheckReporter = void (*)(const char* expression);

void SetFailedCheckReporter(FailedCheckReporter reporter);
void ReportFailedCheck(const char* expression);

}  // namespace firebase

#endif  // FIREBASE_SUPPORT_FAILED_CHECK_H_

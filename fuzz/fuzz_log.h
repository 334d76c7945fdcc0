#ifndef FUZZ_FUZZ_LOG_H_
#define FUZZ_FUZZ_LOG_H_

namespace fuzz {

// Drops the log lines of support code, which a decoder writes for every bad input, but turns
// an Assert-level line (a failed internal check) into a crash that the fuzzer reports.
void QuietSupportLog();

}  // namespace fuzz

#endif  // FUZZ_FUZZ_LOG_H_

#ifndef FUZZ_FUZZ_TARGET_H_
#define FUZZ_FUZZ_TARGET_H_

// One fuzz target per decoder of outside bytes. Each target file defines its body with
//
//   TARVEL_FUZZ_TARGET(Codec) { ...use data and size...; return 0; }
//
// Built with libFuzzer (TARVEL_LIBFUZZER, clang with -fsanitize=fuzzer), the body is the
// fuzzer's entry point. Built otherwise, it registers itself with the corpus replay test,
// which runs it over every file of fuzz/corpus/<name>/ under the sanitizers of the build: so
// every input that ever found a fault keeps being checked by scripts/test.
//
// Either way the targets run under `fuzz::QuietSupportLog`, installed once before the first
// input: by libFuzzer's initialisation hook, or by the replay test.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_log.h"

namespace tarvel_fuzz {

using TargetFunction = int (*)(const uint8_t* data, size_t size);

// Records a target for the replay test; returns true so it can initialise a static.
bool RegisterTarget(const char* name, TargetFunction function);

}  // namespace tarvel_fuzz

#if defined(TARVEL_LIBFUZZER)
#define TARVEL_FUZZ_ENTRY(name)                                             \
  extern "C" int LLVMFuzzerInitialize(int*, char***) {                      \
    ::fuzz::QuietSupportLog();                                              \
    return 0;                                                               \
  }                                                                         \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { \
    return name##FuzzOne(data, size);                                       \
  }
#else
#define TARVEL_FUZZ_ENTRY(name)                          \
  [[maybe_unused]] static const bool name##_registered = \
      ::tarvel_fuzz::RegisterTarget(#name, &name##FuzzOne);
#endif

#define TARVEL_FUZZ_TARGET(name)                              \
  static int name##FuzzOne(const uint8_t* data, size_t size); \
  TARVEL_FUZZ_ENTRY(name)                                     \
  static int name##FuzzOne([[maybe_unused]] const uint8_t* data, [[maybe_unused]] size_t size)

#endif  // FUZZ_FUZZ_TARGET_H_

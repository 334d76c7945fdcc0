#include "base/windows_support.h"
#include "testing/processor_affinity.h"

namespace testing_support {
namespace {

constexpr int kMaskBits = static_cast<int>(sizeof(DWORD_PTR) * 8);

}  // namespace

// A new Windows thread starts on its process's set, not on its creator's: the process's set
// is the one changed.
bool SetAllowedProcessors(const std::vector<int>& processors) {
  DWORD_PTR mask = 0;
  for (const int processor : processors) {
    if (processor >= 0 && processor < kMaskBits) mask |= DWORD_PTR{1} << processor;
  }
  return mask != 0 && SetProcessAffinityMask(GetCurrentProcess(), mask);
}

std::vector<int> AllowedProcessors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  std::vector<int> processors;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return processors;
  for (int processor = 0; processor < kMaskBits; ++processor) {
    if (process & (DWORD_PTR{1} << processor)) processors.push_back(processor);
  }
  return processors;
}

}  // namespace testing_support

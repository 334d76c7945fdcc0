// A program that crashes on purpose, for the tests of the crash handler: it installs the
// handler as Tarvel.exe does, writes log lines, then crashes the way its first argument names,
// with its reports in the folder of its second argument. Built for the tests only.
//
//   crash_probe KIND FOLDER
//
// KIND: null (an access violation), throw-through-c (a C++ exception that reaches a function
// of a C interface), escape (a C++ exception that no frame catches), pure-virtual (a pure virtual
// call), check (a failed internal check), two-threads (a second thread crashes while the first
// thread's crash is being reported), none (no crash: the process returns 0).

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "crash/crash_handler.h"
#include "crash/log_ring.h"
#include "firebase/core/log.h"

namespace {

crash::LogRing g_log_ring;

__attribute__((noinline)) void CrashProbeNullDereference() {
  // A store through a pointer to volatile, which the compiler must make at every optimisation
  // level; the pointer is volatile too, so that it cannot see the null and drop the path.
  volatile int* volatile target = nullptr;
  *target = 42;
}

__attribute__((noinline)) void CrashProbeThrow() { throw std::runtime_error("crash probe"); }

// An entry point of a C interface: no exception may leave it.
extern "C" __attribute__((noinline)) void CrashProbeCEntry() noexcept { CrashProbeThrow(); }

__attribute__((noinline)) void CrashProbeFailedCheck() {
  int apps = 0;
  AssertLogged(apps == 1);
  // Not a jump to the check, which would leave no frame of this function.
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

// Crashes once a report of the first crash has appeared in `folder`, that is while the handler
// is still busy with its dump.
void CrashProbeSecondThread(const std::filesystem::path& folder) {
  for (int i = 0; i < 2000; ++i) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      if (entry.path().extension() == ".txt") CrashProbeNullDereference();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

// Outside the anonymous namespace: there the optimiser would know every class derived from
// CrashProbeShape and call the one Draw that is not pure instead of the pure one.
class CrashProbeShape {
 public:
  CrashProbeShape() { Describe(); }
  virtual ~CrashProbeShape() = default;
  virtual void Draw() = 0;

 private:
  // Called from the constructor, while the object is still only a CrashProbeShape. Out of the
  // optimiser's sight (noipa), which would otherwise see the pure call there and drop it as
  // undefined; the fence keeps the call from being a jump that leaves no frame of Describe.
  __attribute__((noipa)) void Describe() {
    Draw();
    std::atomic_signal_fence(std::memory_order_seq_cst);
  }
};

class CrashProbeCircle : public CrashProbeShape {
 public:
  void Draw() override {}
};

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: crash_probe KIND FOLDER\n");
    return 2;
  }
  std::string kind = argv[1];
  std::filesystem::path folder = std::filesystem::u8path(argv[2]);
  crash::InstallLogRing(&g_log_ring);
  const crash::LogRing* ring = &g_log_ring;
  // An address where nothing is mapped.
  if (kind == "broken-handler") ring = reinterpret_cast<const crash::LogRing*>(uintptr_t{16});
  if (!crash::InstallCrashHandler(folder, "probe-1.2.3", ring)) return 3;

  // More lines than the ring keeps: the report has the last of them.
  for (int i = 0; i < 80; ++i) firebase::LogInfo("crash probe line %d", i);
  firebase::LogWarning("crash probe about to crash: %s", kind.c_str());

  if (kind == "null" || kind == "broken-handler") {
    CrashProbeNullDereference();
  } else if (kind == "throw-through-c") {
    CrashProbeCEntry();
  } else if (kind == "escape") {
    CrashProbeThrow();
  } else if (kind == "pure-virtual") {
    CrashProbeCircle circle;
    circle.Draw();
  } else if (kind == "check") {
    CrashProbeFailedCheck();
  } else if (kind == "two-threads") {
    std::thread second(CrashProbeSecondThread, folder);
    std::thread first(CrashProbeNullDereference);
    first.join();
    second.join();
  } else if (kind != "none") {
    return 2;
  }
  return 0;
}

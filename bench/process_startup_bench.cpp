// Process start-up as a person sees it, measured from outside: from CreateProcess to the
// program's top-level window being visible.
//
// "ProcessStartup/project" starts Tarvel.exe from the bundle in the folder that the environment
// variable TARVEL_STARTUP_BUNDLE names (scripts/bench gives the Release bundle that scripts/run
// starts). "ProcessStartup/reference" starts tarvel_bare_window.exe from beside this executable:
// a bare Win32 program that shows a window of the same style, place and size.
//
// One start is one repetition (manual time; the untimed rest closes the window and waits for
// the end). scripts/bench runs them with --benchmark_enable_random_interleaving, so that the
// two programs take turns on the same Wine and display and a passing load weighs on both, and
// reads the median of the repetitions. The counter "close_ms" is the time from WM_CLOSE to the
// end of the process.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/windows_support.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStarts = 31;
// Far beyond any start or close; only a broken build waits this long.
constexpr DWORD kPatienceMs = 30000;

struct Program {
  std::wstring executable;
  const wchar_t* window_class;
};

std::wstring ExecutableFolder() {
  std::vector<wchar_t> buffer(32768);
  DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  std::wstring path(buffer.data(), length);
  return path.substr(0, path.find_last_of(L"\\/"));
}

std::wstring EnvironmentVariable(const wchar_t* name) {
  std::vector<wchar_t> buffer(32768);
  DWORD length = GetEnvironmentVariableW(name, buffer.data(), static_cast<DWORD>(buffer.size()));
  return length > 0 && length < buffer.size() ? std::wstring(buffer.data(), length) : L"";
}

HWND VisibleWindowOf(const wchar_t* window_class, DWORD process_id) {
  HWND window = nullptr;
  while ((window = FindWindowExW(nullptr, window, window_class, nullptr)) != nullptr) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == process_id && IsWindowVisible(window)) return window;
  }
  return nullptr;
}

// One start of `program`: the time to its visible window is the iteration's time.
void MeasureStartup(benchmark::State& state, const Program& program) {
  if (GetFileAttributesW(program.executable.c_str()) == INVALID_FILE_ATTRIBUTES) {
    state.SkipWithError("the program to start is missing (TARVEL_STARTUP_BUNDLE not set?)");
    return;
  }
  const std::wstring folder = program.executable.substr(0, program.executable.find_last_of(L"\\"));
  double close_ms = 0;
  for (auto _ : state) {
    std::wstring command = L"\"" + program.executable + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    const Clock::time_point start = Clock::now();
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &info)) {
      state.SkipWithError("the program cannot be started");
      break;
    }
    base::ScopedHandle process(info.hProcess);
    base::ScopedHandle thread(info.hThread);
    HWND window = nullptr;
    while ((window = VisibleWindowOf(program.window_class, info.dwProcessId)) == nullptr) {
      if (WaitForSingleObject(process.get(), 1) != WAIT_TIMEOUT) break;
      if (Clock::now() - start > std::chrono::milliseconds(kPatienceMs)) break;
    }
    const Clock::time_point shown = Clock::now();
    if (window == nullptr) {
      TerminateProcess(process.get(), 99);
      state.SkipWithError("the program ended or took too long without showing its window");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(shown - start).count());

    PostMessageW(window, WM_CLOSE, 0, 0);
    const Clock::time_point closing = Clock::now();
    DWORD code = 1;
    if (WaitForSingleObject(process.get(), kPatienceMs) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process.get(), &code) || code != 0) {
      TerminateProcess(process.get(), 99);
      state.SkipWithError("the program did not end with 0 after its window was closed");
      break;
    }
    close_ms += std::chrono::duration<double, std::milli>(Clock::now() - closing).count();
  }
  state.counters["close_ms"] = benchmark::Counter(close_ms, benchmark::Counter::kAvgIterations);
}

void ProcessStartup_Project(benchmark::State& state) {
  std::wstring bundle = EnvironmentVariable(L"TARVEL_STARTUP_BUNDLE");
  MeasureStartup(state, Program{bundle.empty() ? L"" : bundle + L"\\Tarvel.exe",
                                L"FLUTTER_RUNNER_WIN32_WINDOW"});
}
BENCHMARK(ProcessStartup_Project)
    ->Name("ProcessStartup/project")
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kStarts)
    ->Unit(benchmark::kMillisecond);

void ProcessStartup_Reference(benchmark::State& state) {
  MeasureStartup(state, Program{ExecutableFolder() + L"\\tarvel_bare_window.exe",
                                L"TARVEL_BENCH_BARE_WINDOW"});
}
BENCHMARK(ProcessStartup_Reference)
    ->Name("ProcessStartup/reference")
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kStarts)
    ->Unit(benchmark::kMillisecond);

}  // namespace

// The host window's start-up under Wine against a bare Win32 window measured in the same run.
//
// "WindowStartup/project" is what the program does at start: the FlutterWindow built from the
// data folder beside this executable, created hidden at (10, 10) and 1280 x 720, run until it
// has shown itself (after the engine's first frame) and the application's start-up calls to
// the plugins have all been answered, then destroyed, engine, plugins and all. The apps that
// the start-up made are destroyed between iterations, untimed, so that every start finds an
// empty registry as a new process does.
//
// "WindowStartup/reference" is a window of a bare class registered once: created with the same
// style and size, shown, its pending messages handled, destroyed.
//
// Allocations are those of this executable's code (runner, plugin, runtime, client wrapper);
// the engine DLL, the plugin DLLs and the application library allocate on their own heaps and
// are not counted.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "base/windows_support.h"
#include "bench/bench_support.h"
#include "firebase/app/app.h"
#include "platform/flutter/client_wrapper/flutter_project.h"
#include "platform/flutter/embedder/engine_testing.h"
#include "runner/flutter_window.h"

namespace {

using tarvel_bench::AllocationCount;
using tarvel_bench::ReportAllocations;

constexpr Win32Window::Point kOrigin{10, 10};
constexpr Win32Window::Size kSize{1280, 720};
// Far beyond any start-up; only a broken build waits this long.
constexpr std::chrono::seconds kPatience(30);
// What the application shows once every start-up call has its reply.
constexpr char kStartupFinished[] = "Start-up finished";

// Handles every message waiting for this thread; returns how many there were.
size_t PumpPendingMessages() {
  size_t count = 0;
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
    ++count;
  }
  return count;
}

// Handles messages as they come until `done` holds; false when `kPatience` ran out first.
template <typename Condition>
bool PumpUntil(const Condition& done) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!done()) {
    if (PumpPendingMessages() != 0) continue;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(left.count()), QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
  }
  return true;
}

bool StartupFinished(const FlutterWindow& window) {
  flutter::FlutterViewController* controller = window.GetViewController();
  if (controller == nullptr || controller->view() == nullptr) return false;
  FlutterDesktopViewRef view = controller->view()->view();
  // Kept from call to call: the check adds no allocations of its own to the count.
  static std::string text;
  text.assign(TarvelViewContentText(view, nullptr, 0) + 1, '\0');
  TarvelViewContentText(view, text.data(), text.size());
  return text.find(kStartupFinished) != std::string::npos;
}

void WindowStartup_Project(benchmark::State& state) {
  uint64_t untimed_allocations = 0;
  const uint64_t start = AllocationCount();
  for (auto _ : state) {
    {
      flutter::EngineProject project(L"data");
      FlutterWindow window(project);
      if (!window.CreateNativeWindow(L"Tarvel", kOrigin, kSize)) {
        state.SkipWithError("the window cannot be created (no data folder beside the program?)");
        break;
      }
      if (!PumpUntil([&] {
            return IsWindowVisible(window.GetHandle()) != 0 && StartupFinished(window);
          })) {
        state.SkipWithError("the window did not show or the start-up calls were not answered");
        break;
      }
      PumpPendingMessages();
    }
    state.PauseTiming();
    const uint64_t before = AllocationCount();
    firebase::DestroyAllApps();
    untimed_allocations += AllocationCount() - before;
    state.ResumeTiming();
  }
  ReportAllocations(state, start + untimed_allocations);
  firebase::DestroyAllApps();
}
BENCHMARK(WindowStartup_Project)->Name("WindowStartup/project")->UseRealTime();

void WindowStartup_Reference(benchmark::State& state) {
  static constexpr wchar_t kClassName[] = L"TARVEL_BENCH_BARE_WINDOW";
  HINSTANCE instance = GetModuleHandleW(nullptr);
  static const bool registered = [instance] {
    WNDCLASSW window_class = {};
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = &DefWindowProcW;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.lpszClassName = kClassName;
    return RegisterClassW(&window_class) != 0;
  }();
  if (!registered) {
    state.SkipWithError("the window class cannot be registered");
    return;
  }
  const uint64_t start = AllocationCount();
  for (auto _ : state) {
    HWND window =
        CreateWindowExW(0, kClassName, L"Tarvel", WS_OVERLAPPEDWINDOW, kOrigin.x, kOrigin.y,
                        kSize.width, kSize.height, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
      state.SkipWithError("the window cannot be created");
      break;
    }
    ShowWindow(window, SW_SHOWNORMAL);
    PumpPendingMessages();
    DestroyWindow(window);
  }
  ReportAllocations(state, start);
}
BENCHMARK(WindowStartup_Reference)->Name("WindowStartup/reference")->UseRealTime();

}  // namespace

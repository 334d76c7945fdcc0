/*
 * Wakes the platform thread through a hidden message-only window. Wake posts a message to it from
 * any thread, and the message loop of the thread that created it hands that to WakerProcedure,
 * which finds the TaskRunner in the window's user data and runs its tasks there.
 */
#include "base/windows_support.h"
#include "platform/flutter/embedder/task_runner.h"

namespace tarvel_engine {
namespace {

constexpr wchar_t kWakerClassName[] = L"TarvelEngineTaskWaker";
constexpr UINT kRunTasksMessage = WM_APP + 1;

LRESULT CALLBACK WakerProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kRunTasksMessage) {
    auto* runner = reinterpret_cast<TaskRunner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (runner != nullptr) runner->RunPendingTasks();
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

void TaskRunner::StartWaking() {
  WNDCLASSW window_class = {};
  window_class.lpfnWndProc = &WakerProcedure;
  window_class.hInstance = base::CurrentModule();
  window_class.lpszClassName = kWakerClassName;
  RegisterClassW(&window_class);  // Already registered by an earlier engine: fine.
  HWND window = CreateWindowExW(0, kWakerClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                base::CurrentModule(), nullptr);
  // If creation failed, waker_ stays null, Wake does nothing, and tasks wait for a direct call to
  // RunPendingTasks.
  if (window != nullptr) SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  waker_ = window;
}

void TaskRunner::StopWaking() {
  if (waker_ == nullptr) return;
  HWND window = static_cast<HWND>(waker_);
  // Cleared before the window goes, so WakerProcedure cannot reach a runner that is being
  // destroyed.
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  DestroyWindow(window);
  waker_ = nullptr;
}

void TaskRunner::Wake() {
  // Posted, not sent: the caller does not wait for the tasks.
  if (waker_ != nullptr) PostMessageW(static_cast<HWND>(waker_), kRunTasksMessage, 0, 0);
}

}  // namespace tarvel_engine

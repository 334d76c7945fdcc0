/*
 * Fans the engine's single window callback out to many delegates. The callback is registered with
 * the first delegate and removed with the last, and `this` travels through it as user data.
 */
#include <utility>

#include "platform/flutter/client_wrapper/plugin_registrar_windows.h"

namespace flutter {

int PluginRegistrarWindows::RegisterTopLevelWindowProcDelegate(WindowProcDelegate delegate) {
  // Tested before the insertion below: afterwards the map is never empty and the callback would
  // not be registered.
  if (window_proc_delegates_.empty()) {
    FlutterDesktopPluginRegistrarRegisterTopLevelWindowProcDelegate(
        registrar_, &PluginRegistrarWindows::OnTopLevelWindowMessage, this);
  }
  // Ids are not reused: after 1 and 2 are removed, the next is 3, so a stale id cannot remove a
  // newer delegate.
  int id = next_delegate_id_++;
  window_proc_delegates_[id] = std::move(delegate);
  return id;
}

void PluginRegistrarWindows::UnregisterTopLevelWindowProcDelegate(int id) {
  window_proc_delegates_.erase(id);
  if (window_proc_delegates_.empty()) UnregisterAllDelegates();
}

void PluginRegistrarWindows::UnregisterAllDelegates() {
  window_proc_delegates_.clear();
  FlutterDesktopPluginRegistrarUnregisterTopLevelWindowProcDelegate(
      registrar_, &PluginRegistrarWindows::OnTopLevelWindowMessage);
}

bool PluginRegistrarWindows::OnTopLevelWindowMessage(HWND hwnd, UINT message, WPARAM wparam,
                                                     LPARAM lparam, void* user_data,
                                                     LRESULT* result) {
  auto* registrar = static_cast<PluginRegistrarWindows*>(user_data);
  // The map runs in id order, so the earliest registered delegate is asked first and the first
  // result ends the search.
  for (const auto& entry : registrar->window_proc_delegates_) {
    std::optional<LRESULT> handled = entry.second(hwnd, message, wparam, lparam);
    if (handled) {
      *result = *handled;
      return true;
    }
  }
  return false;
}

}  // namespace flutter

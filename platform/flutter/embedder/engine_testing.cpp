// The test-only exports of engine_testing.h. Built into flutter_windows only with the CMake
// option TARVEL_ENGINE_TESTING, which the shipped Release build leaves off: the DLL a user gets
// exports the embedding's interface and nothing else.

#include "platform/flutter/embedder/engine_testing.h"

#include <cstring>
#include <string>

#include "platform/flutter/embedder/desktop_engine.h"
#include "platform/flutter/embedder/desktop_messenger.h"
#include "platform/flutter/embedder/desktop_view.h"
#include "platform/flutter/embedder/monitor_dpi.h"

int TarvelEngineFontReloadCount(FlutterDesktopEngineRef engine) {
  return engine == nullptr ? 0 : engine->font_reload_count();
}

uint64_t TarvelViewFrameCount(FlutterDesktopViewRef view) {
  return view == nullptr ? 0 : view->frame_count();
}

size_t TarvelViewContentText(FlutterDesktopViewRef view, char* buffer, size_t buffer_size) {
  if (view == nullptr) return 0;
  const tarvel_engine::ViewContent& content = view->host()->content();
  std::string text = content.title;
  for (const std::string& line : content.lines) text += "\n" + line;
  if (buffer != nullptr && buffer_size > 0) {
    size_t copied = text.size() < buffer_size - 1 ? text.size() : buffer_size - 1;
    std::memcpy(buffer, text.data(), copied);
    buffer[copied] = '\0';
  }
  return text.size();
}

size_t TarvelEngineRunPendingTasks(FlutterDesktopEngineRef engine) {
  if (engine == nullptr || engine->task_runner() == nullptr) return 0;
  return engine->task_runner()->RunPendingTasks();
}

void TarvelEngineOverrideMonitorDpi(unsigned dpi) {
  tarvel_engine::MonitorDpiOverride().store(dpi);
}

size_t TarvelMessengerHandlerCount(FlutterDesktopMessengerRef messenger) {
  return messenger == nullptr ? 0 : messenger->handler_count();
}

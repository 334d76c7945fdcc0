// The library's two entry points (see application_abi.h).

#include "platform/application/startup_application.h"
#include "platform/flutter/embedder/application_abi.h"

#if defined(_WIN32)
#define TARVEL_APPLICATION_EXPORT __declspec(dllexport)
#else
#define TARVEL_APPLICATION_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

TARVEL_APPLICATION_EXPORT void* TarvelApplicationStart(const TarvelApplicationContext* context) {
  // The size is tested before the later fields are read, so a context shorter than this struct is
  // refused without reading past its end.
  if (context == nullptr || context->struct_size < sizeof(TarvelApplicationContext) ||
      context->abi_version != TARVEL_APPLICATION_ABI_VERSION || context->send_message == nullptr ||
      context->set_content == nullptr) {
    return nullptr;
  }
  try {
    auto* application = new tarvel_application::StartupApplication(*context);
    application->Run();
    return application;
  } catch (...) {
    // No exception may cross the C boundary; the caller gets null, as for a refused context.
    return nullptr;
  }
}

TARVEL_APPLICATION_EXPORT void TarvelApplicationStop(void* instance) {
  // Deleting null does nothing, so the null of a failed start may be passed here.
  delete static_cast<tarvel_application::StartupApplication*>(instance);
}

}  // extern "C"

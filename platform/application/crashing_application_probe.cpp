// An application library for the tests of the crash handler, in place of data/app.so: it runs
// the start-up as the real one does and, on a thread of its own, dereferences null once the file
// that its entrypoint argument "--crash-when=PATH" names exists. Built for the tests only; ships
// in no bundle.

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/application/startup_application.h"
#include "platform/flutter/embedder/application_abi.h"

namespace {

constexpr char kCrashWhen[] = "--crash-when=";

__attribute__((noinline)) void CrashingApplicationNullDereference() {
  // A store through a pointer to volatile, which the compiler must make at every optimisation
  // level; the pointer is volatile too, so that it cannot see the null and drop the path.
  volatile int* volatile target = nullptr;
  *target = 42;
}

void CrashWhenFileExists(std::string path) {
  for (;;) {
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
      std::fclose(file);
      CrashingApplicationNullDereference();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

extern "C" {

__declspec(dllexport) void* TarvelApplicationStart(const TarvelApplicationContext* context) {
  if (context == nullptr || context->struct_size < sizeof(TarvelApplicationContext) ||
      context->abi_version != TARVEL_APPLICATION_ABI_VERSION || context->send_message == nullptr ||
      context->set_content == nullptr) {
    return nullptr;
  }
  for (int i = 0; i < context->argc; ++i) {
    std::string argument = context->argv[i];
    if (argument.rfind(kCrashWhen, 0) == 0) {
      std::thread(CrashWhenFileExists, argument.substr(sizeof(kCrashWhen) - 1)).detach();
    }
  }
  auto* application = new tarvel_application::StartupApplication(*context);
  application->Run();
  return application;
}

__declspec(dllexport) void TarvelApplicationStop(void* instance) {
  delete static_cast<tarvel_application::StartupApplication*>(instance);
}

}  // extern "C"

// Config file text: parsed as JSON against the embedded schema; nothing may crash, read out of
// bounds or open another file.

#include <memory>
#include <string>

#include "firebase/core/config_loader.h"
#include "firebase/core/log.h"
#include "fuzz/fuzz_target.h"

namespace {

void Quiet(firebase::LogLevel, const char*, void*) {}

}  // namespace

TARVEL_FUZZ_TARGET(Config) {
  static const bool quiet = (firebase::SetLogSink(&Quiet, nullptr), true);
  static_cast<void>(quiet);
  std::string text(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<firebase::AppOptions> options(firebase::ParseConfigJson(text.c_str(), nullptr));
  return 0;
}

// What an app's heartbeat costs its creation: `CreateApp` and the app's destruction, against
// the heartbeat controller alone doing the same work (made, recording once, destroyed). The
// creation without its heartbeat costs about the difference of the two figures.
//
// Both keep their heartbeat files in a temporary folder that XDG_DATA_HOME names for the whole
// run, never in the user's own.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "firebase/app/app.h"
#include "firebase/core/app_options.h"
#include "firebase/core/log.h"
#include "firebase/core/logger.h"
#include "firebase/heartbeat/date_provider.h"
#include "firebase/heartbeat/heartbeat_controller.h"

namespace {

// A folder of this run's own for the heartbeat files, removed at exit.
class BenchDataFolder {
 public:
  BenchDataFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvel-bench-XXXXXX").string();
    if (mkdtemp(&pattern[0]) != nullptr) {
      path_ = pattern;
      setenv("XDG_DATA_HOME", path_.c_str(), 1);
    }
  }
  ~BenchDataFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  bool ok() const { return !path_.empty(); }

 private:
  std::string path_;
};

BenchDataFolder& DataFolder() {
  static BenchDataFolder folder;
  return folder;
}

void Quiet(firebase::LogLevel, const char*, void*) {}

// Starts the runtime's logging as the Core plugin does, into a sink that writes nothing.
void QuietRuntimeLog() {
  firebase::InstallSupportLogHook();
  firebase::SetLogSink(&Quiet, nullptr);
}

firebase::AppOptions Options() {
  firebase::AppOptions options;
  options.set_api_key("AIzaSyD-tarvel-demo-key-0123456789");
  options.set_app_id("1:123456789012:windows:0a1b2c3d4e5f6a7b");
  options.set_project_id("tarvel-demo");
  options.set_messaging_sender_id("123456789012");
  return options;
}

void CreateApp_Project(benchmark::State& state) {
  if (!DataFolder().ok()) return state.SkipWithError("no temporary folder");
  QuietRuntimeLog();
  const firebase::AppOptions options = Options();
  uint64_t start = tarvel_bench::AllocationCount();
  for (auto _ : state) {
    std::unique_ptr<firebase::App> app(firebase::CreateApp(options, "bench"));
    if (app == nullptr) return state.SkipWithError("CreateApp failed");
  }
  tarvel_bench::ReportAllocations(state, start);
}
BENCHMARK(CreateApp_Project)->Name("CreateAppVsItsHeartbeat/project");

void HeartbeatAlone_Reference(benchmark::State& state) {
  if (!DataFolder().ok()) return state.SkipWithError("no temporary folder");
  QuietRuntimeLog();
  firebase::Logger logger(&firebase::SystemLogger::GetInstance());
  firebase::DateProviderImpl dates;
  uint64_t start = tarvel_bench::AllocationCount();
  for (auto _ : state) {
    firebase::HeartbeatController controller(".bench", logger, dates);
    controller.RecordHeartbeat();
  }
  tarvel_bench::ReportAllocations(state, start);
}
BENCHMARK(HeartbeatAlone_Reference)->Name("CreateAppVsItsHeartbeat/reference");

}  // namespace

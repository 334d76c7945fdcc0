// JSON text into a Variant against RapidJSON's own DOM parse of the same text, the reference
// for any reader that builds a tree of values.

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <cstdio>
#include <string>

#include "bench/bench_support.h"
#include "firebase/encodings/variant.h"
#include "firebase/encodings/variant_conversions.h"

namespace {

// About 16 KiB: the heartbeat store's shape (agents with their dates) with the other kinds a
// JSON text holds: integers, fractions, words, escapes and characters beyond ASCII.
std::string JsonText() {
  std::string text = "{\"heartbeats\":[";
  for (int i = 0; i < 64; ++i) {
    char entry[320];
    std::snprintf(entry, sizeof(entry),
                  "%s{\"agent\":\"fire-cpp/13.11.%d fire-cpp-os/windows\",\"dates\":"
                  "[\"2026-12-%02d\",\"2026-11-%02d\",\"2026-10-%02d\"],\"count\":%d,"
                  "\"ratio\":%d.%03d,\"big\":%lld,\"ok\":%s,\"none\":null,"
                  "\"note\":\"caf\\u00e9 \\\"%d\\\" \xE2\x82\xAC\"}",
                  i == 0 ? "" : ",", i, i % 28 + 1, i % 30 + 1, i % 31 + 1, i * 37, i, i * 7,
                  (1LL << 40) + i, i % 2 == 0 ? "true" : "false", i);
    text += entry;
  }
  text += "],\"version\":\"2\"}";
  return text;
}

void JsonToVariant_Project(benchmark::State& state) {
  const std::string text = JsonText();
  if (firebase::ParseJsonText(text.c_str()).is_null()) state.SkipWithError("not read");
  uint64_t start = tarvel_bench::AllocationCount();
  for (auto _ : state) {
    firebase::Variant value = firebase::ParseJsonText(text.c_str());
    benchmark::DoNotOptimize(value.is_map());
  }
  tarvel_bench::ReportAllocations(state, start);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(JsonToVariant_Project)->Name("JsonToVariant/project");

void JsonToVariant_Reference(benchmark::State& state) {
  const std::string text = JsonText();
  uint64_t start = tarvel_bench::AllocationCount();
  for (auto _ : state) {
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    benchmark::DoNotOptimize(document.IsObject());
  }
  tarvel_bench::ReportAllocations(state, start);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(JsonToVariant_Reference)->Name("JsonToVariant/reference");

// What the value's own types cost: the same Variant copied from one in memory and destroyed,
// without reading a byte. No reader that hands out this value can be cheaper.
void JsonToVariant_Floor(benchmark::State& state) {
  const firebase::Variant parsed = firebase::ParseJsonText(JsonText().c_str());
  uint64_t start = tarvel_bench::AllocationCount();
  for (auto _ : state) {
    firebase::Variant value(parsed);
    benchmark::DoNotOptimize(value.is_map());
  }
  tarvel_bench::ReportAllocations(state, start);
}
BENCHMARK(JsonToVariant_Floor)->Name("JsonToVariant/floor");

}  // namespace

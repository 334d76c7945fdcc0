// The channel path against reference points measured in the same run: RapidJSON writing and
// parsing the same data as JSON, memcpy of the same bytes, and the codec work alone against a
// whole request through the messenger and the binding. Each pair is named
// "<pair>/project" and "<pair>/reference"; scripts/bench prints their ratio.

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "bench/bench_support.h"
#include "platform/flutter/client_wrapper/encodable_value.h"
#include "platform/flutter/client_wrapper/flutter_engine.h"
#include "platform/flutter/client_wrapper/flutter_project.h"
#include "platform/flutter/client_wrapper/standard_message_codec.h"
#include "platform/flutter/embedder/dart_side.h"
#include "plugins/firebase_core/channel_names.h"
#include "plugins/firebase_core/core_firebase_options.h"
#include "plugins/firebase_core/core_initialize_response.h"
#include "plugins/firebase_core/firebase_core_host_api.h"

namespace {

using firebase_core_windows::CoreFirebaseOptions;
using firebase_core_windows::CoreInitializeResponse;
using firebase_core_windows::FirebaseCoreHostApi;
using flutter::CustomEncodableValue;
using flutter::EncodableList;
using flutter::EncodableMap;
using flutter::EncodableValue;
using Bytes = std::vector<uint8_t>;

// Used for the messages that carry `CoreFirebaseOptions` or `CoreInitializeResponse`. The map and
// list benchmarks hold standard values only and go through `Codec()` instead.
const flutter::StandardMessageCodec& PluginCodec() { return FirebaseCoreHostApi::ChannelCodec(); }
const flutter::StandardMessageCodec& Codec() {
  return flutter::StandardMessageCodec::GetInstance();
}

// The position matters: entries 0 to 3 go to the constructor of `CoreFirebaseOptions`, 5 and 6 to
// its database and storage setters. The JSON writers walk all 14 in order, so a change of length
// must also reach their loops and `kKeys`.
const char* const kOptionTexts[] = {
    "AIzaSyD-tarvel-demo-key-0123456789",
    "1:123456789012:windows:0a1b2c3d4e5f6a7b",
    "123456789012",
    "tarvel-demo",
    "",
    "https://tarvel-demo.firebaseio.com",
    "tarvel-demo.appspot.com",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
};

// Fields without a call here stay as the constructor leaves them. An entry that gets a text in the
// table also needs a setter here, or the JSON side would carry more data than the codec side.
CoreFirebaseOptions RequestOptions() {
  CoreFirebaseOptions options(kOptionTexts[0], kOptionTexts[1], kOptionTexts[2], kOptionTexts[3]);
  options.set_database_url(kOptionTexts[5]);
  options.set_storage_bucket(kOptionTexts[6]);
  return options;
}

// The order is fixed: `RoundTrip_Reference` reads the name from element 0 and the options from
// element 1. The options travel inside a `CustomEncodableValue`, so encoding them takes
// `PluginCodec()`.
EncodableValue InitializeAppRequest() {
  return EncodableValue(EncodableList{EncodableValue("demo"),
                                      EncodableValue(CustomEncodableValue(RequestOptions()))});
}

// The same request as JSON: the name and the options as an object of 14 fields.
std::string RequestJson() {
  // Called once, before the decode loop starts, so the key strings built below cost the
  // measurement nothing. The timed encoder is `WriteRequestJson`, which must produce the same
  // text.
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.StartArray();
  writer.String("demo");
  writer.StartObject();
  for (int i = 0; i < 14; ++i) {
    std::string key = "field" + std::to_string(i);
    writer.Key(key.c_str());
    // A text whose first character is the terminator counts as absent and is written as null, so
    // the object keeps its 14 members whatever the table holds.
    if (kOptionTexts[i][0] == '\0') {
      writer.Null();
    } else {
      writer.String(kOptionTexts[i]);
    }
  }
  writer.EndObject();
  writer.EndArray();
  // The conversion to `std::string` copies the text, which must outlive the local buffer.
  return buffer.GetString();
}

void WriteRequestJson(rapidjson::Writer<rapidjson::StringBuffer>* writer) {
  // The keys are literals because this function runs inside the timed loop: building "field0" and
  // its like there would charge RapidJSON for string formatting and allocations that are not its
  // own.
  static const char* const kKeys[] = {"field0",  "field1",  "field2",  "field3", "field4",
                                      "field5",  "field6",  "field7",  "field8", "field9",
                                      "field10", "field11", "field12", "field13"};
  writer->StartArray();
  writer->String("demo");
  writer->StartObject();
  for (int i = 0; i < 14; ++i) {
    writer->Key(kKeys[i]);
    if (kOptionTexts[i][0] == '\0') {
      writer->Null();
    } else {
      writer->String(kOptionTexts[i]);
    }
  }
  writer->EndObject();
  writer->EndArray();
}

// ---- initialize-app request ----

void RequestEncode_Project(benchmark::State& state) {
  // Built before the first reading of the allocation count and before the loop, so that only the
  // encoding is timed and counted.
  EncodableValue request = InitializeAppRequest();
  uint64_t start = tarvel_bench::AllocationCount();
  for (auto _ : state) {
    auto bytes = PluginCodec().EncodeMessage(request);
    // Makes the result count as used; otherwise the compiler could drop work whose outcome nobody
    // reads.
    benchmark::DoNotOptimize(bytes->data());
  }
  tarvel_bench::ReportAllocations(state, start);
}
BENCHMARK(RequestEncode_Project)->Name("InitializeAppEncode/project");

void RequestEncode_Reference(benchmark::State& state) {
  uint64_t start = tarvel_bench::AllocationCount();
  for (auto _ : state) {
    // A new buffer in each iteration, because `EncodeMessage` also hands out new bytes each time.
    // One kept across iterations would keep its memory and make the reference look cheaper.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    WriteRequestJson(&writer);
    benchmark::DoNotOptimize(buffer.GetString());
  }
  tarvel_bench::ReportAllocations(state, start);
}
BENCHMARK(RequestEncode_Reference)->Name("InitializeAppEncode/reference");

void RequestDecode_Project(benchmark::State& state) {
  // Encoded once with the same codec that decodes it, and copied out of the returned pointer,
  // since that temporary ends with this statement.
  Bytes bytes = *PluginCodec().EncodeMessage(InitializeAppRequest());
  uint64_t start = tarvel_bench::AllocationCount();
  for (auto _ : state) {
    // The value dies at the end of each iteration, so the time includes freeing the decoded tree.
    // The RapidJSON document in the reference is destroyed inside its loop too.
    auto value = PluginCodec().DecodeMessage(bytes);
    benchmark::DoNotOptimize(value.get());
  }
  tarvel_bench::ReportAllocations(state, start);
}
BENCHMARK(RequestDecode_Project)->Name("InitializeAppDecode/project");

void RequestDecode_Reference(benchmark::State& state) {
  std::string json = RequestJson();
  uint64_t start = tarvel_bench::AllocationCount();
  for (auto _ : state) {
    rapidjson::Document document;
    // This form of `Parse` leaves its input unchanged, so one text serves every iteration; parsing
    // in place would overwrite it. The length is passed, which saves a search for the terminator.
    document.Parse(json.c_str(), json.size());
    benchmark::DoNotOptimize(document.IsArray());
  }
  tarvel_bench::ReportAllocations(state, start);
}
BENCHMARK(RequestDecode_Reference)->Name("InitializeAppDecode/reference");

// What the decoded value's own types cost: the same value built from texts already in memory
// (the options in place, as the decoder builds them) and destroyed, without reading a byte.
// No decoder that hands out this value can be cheaper.
void RequestDecode_Floor(benchmark::State& state) {
  // The strings are made outside the loop; inside it, only the copies that the options keep for
  // themselves are charged.
  const std::vector<std::string> texts(std::begin(kOptionTexts), std::end(kOptionTexts));
  uint64_t start = tarvel_bench::AllocationCount();
  for (auto _ : state) {
    // Put on the heap because `DecodeMessage` also returns its value through an owning pointer;
    // that allocation belongs to the floor.
    auto value = std::make_unique<EncodableValue>(EncodableList{});
    auto& list = std::get<EncodableList>(*value);
    // Room for both arguments at once, so the list allocates its storage a single time and never
    // moves its elements while growing.
    list.reserve(2);
    list.emplace_back("demo");
    // The first tag selects the alternative of the `EncodableValue`, the second the type held
    // inside the `CustomEncodableValue`. The options are thus constructed where they stay, with no
    // temporary to copy or move.
    list.emplace_back(std::in_place_type<CustomEncodableValue>,
                      std::in_place_type<CoreFirebaseOptions>, texts[0], texts[1], texts[2],
                      texts[3]);
    // Taken after the last insertion, since a growing list could move its elements and leave the
    // pointer dangling. It is not tested for null: the type was put in just above.
    auto* options = std::get<CustomEncodableValue>(list.back()).GetIf<CoreFirebaseOptions>();
    options->set_database_url(&texts[5]);
    options->set_storage_bucket(&texts[6]);
    benchmark::DoNotOptimize(value.get());
  }
  tarvel_bench::ReportAllocations(state, start);
}
BENCHMARK(RequestDecode_Floor)->Name("InitializeAppDecode/floor");

// ---- map of 1,000 string -> int64 ----

std::string Key(int i) {
  // The longest text an `int` can give here is 14 characters ("key" and 11 for the lowest value),
  // so 16 bytes hold it with its terminator.
  char key[16];
  // Zero padding makes text order equal to number order: 42 gives "key00042", which sorts before
  // "key00100". `MapDecode_Floor` relies on this when it inserts at the end.
  std::snprintf(key, sizeof(key), "key%05d", i);
  return key;
}

void MapDecode_Project(benchmark::State& state) {
  EncodableMap map;
  // The shift takes every value but the first past 32 bits: 1 becomes 8,589,934,592 and 999
  // becomes 8,581,344,657,408. `int64_t{i}` widens before shifting; shifting a 32-bit `int` by 33
  // would be undefined.
  for (int i = 0; i < 1000; ++i) map[EncodableValue(Key(i))] = EncodableValue(int64_t{i} << 33);
  Bytes bytes = *Codec().EncodeMessage(EncodableValue(map));
  for (auto _ : state) {
    auto value = Codec().DecodeMessage(bytes);
    benchmark::DoNotOptimize(value.get());
  }
}
BENCHMARK(MapDecode_Project)->Name("Map1000Decode/project");

// What the map's own type costs: the same map built from keys and values already in memory
// (in order, each placed with the end as its hint) and destroyed. One node per entry, as the
// decoder must make.
void MapDecode_Floor(benchmark::State& state) {
  std::vector<std::string> keys;
  for (int i = 0; i < 1000; ++i) keys.push_back(Key(i));
  for (auto _ : state) {
    EncodableMap map;
    for (int i = 0; i < 1000; ++i) {
      // With keys in ascending order the hint is right each time, so no search down the tree is
      // needed. The key is copied, not moved, because `keys` must serve the next iteration.
      map.emplace_hint(map.end(), EncodableValue(keys[i]), EncodableValue(int64_t{i} << 33));
    }
    benchmark::DoNotOptimize(&map);
  }
}
BENCHMARK(MapDecode_Floor)->Name("Map1000Decode/floor");

void MapDecode_Reference(benchmark::State& state) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.StartObject();
  for (int i = 0; i < 1000; ++i) {
    // The temporary string lives until the end of this statement, and the writer has copied its
    // characters into the buffer by then.
    writer.Key(Key(i).c_str());
    writer.Int64(int64_t{i} << 33);
  }
  writer.EndObject();
  std::string json = buffer.GetString();
  for (auto _ : state) {
    rapidjson::Document document;
    document.Parse(json.c_str(), json.size());
    benchmark::DoNotOptimize(document.IsObject());
  }
}
BENCHMARK(MapDecode_Reference)->Name("Map1000Decode/reference");

// ---- list of 10,000 doubles ----

void DoubleListDecode_Project(benchmark::State& state) {
  EncodableList list;
  // Each element is an `EncodableValue` of its own, unlike the typed lists further down, which
  // hold plain numbers. Multiples of a quarter are exact in binary and short in decimal (the last
  // is 2499.75), so the JSON numbers stay short.
  for (int i = 0; i < 10000; ++i) list.push_back(EncodableValue(i * 0.25));
  Bytes bytes = *Codec().EncodeMessage(EncodableValue(list));
  for (auto _ : state) {
    auto value = Codec().DecodeMessage(bytes);
    benchmark::DoNotOptimize(value.get());
  }
}
BENCHMARK(DoubleListDecode_Project)->Name("List10000DoublesDecode/project");

void DoubleListDecode_Reference(benchmark::State& state) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.StartArray();
  // The same values as on the project side; the two loops must change together for the ratio to
  // mean anything.
  for (int i = 0; i < 10000; ++i) writer.Double(i * 0.25);
  writer.EndArray();
  std::string json = buffer.GetString();
  for (auto _ : state) {
    rapidjson::Document document;
    document.Parse(json.c_str(), json.size());
    benchmark::DoNotOptimize(document.IsArray());
  }
}
BENCHMARK(DoubleListDecode_Reference)->Name("List10000DoublesDecode/reference");

// ---- typed lists and byte lists against memcpy of their bytes ----

template <typename T>
void TypedListEncode_Project(benchmark::State& state) {
  // Parentheses, not braces: this makes `range(0)` elements of value 3, where braces could be read
  // as a list of two elements.
  std::vector<T> list(static_cast<size_t>(state.range(0)), T(3));
  EncodableValue value(list);
  for (auto _ : state) {
    auto bytes = Codec().EncodeMessage(value);
    benchmark::DoNotOptimize(bytes->data());
  }
  // Counts the elements' bytes and leaves out the message header: 10,000 doubles are 80,000 bytes
  // per iteration. The decode and memcpy benchmarks use the same formula, so their throughputs
  // compare directly.
  state.SetBytesProcessed(state.iterations() * state.range(0) * static_cast<int64_t>(sizeof(T)));
}

template <typename T>
void TypedListDecode_Project(benchmark::State& state) {
  std::vector<T> list(static_cast<size_t>(state.range(0)), T(3));
  Bytes bytes = *Codec().EncodeMessage(EncodableValue(list));
  for (auto _ : state) {
    auto value = Codec().DecodeMessage(bytes);
    benchmark::DoNotOptimize(value.get());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * static_cast<int64_t>(sizeof(T)));
}

// The reference of both directions: the elements copied into a new buffer of their size.
template <typename T>
void TypedList_Reference(benchmark::State& state) {
  std::vector<T> list(static_cast<size_t>(state.range(0)), T(3));
  const size_t bytes = list.size() * sizeof(T);
  for (auto _ : state) {
    // A header's worth of room in front, as the message has for its type byte and size.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes + 16]);
    // `new uint8_t[]` leaves the memory unset, so this copy is the only write to it. For 10,000
    // doubles it fills bytes 16 to 80,015 of the block.
    std::memcpy(copy.get() + 16, list.data(), bytes);
    benchmark::DoNotOptimize(copy.get());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * static_cast<int64_t>(sizeof(T)));
}

// The memcpy benchmark is registered once for encoding and once for decoding, as each project name
// needs a reference with the same prefix. A pair must also share its element type and `Arg`, or
// the ratio compares different sizes.
BENCHMARK(TypedListEncode_Project<double>)->Name("Float64List10000Encode/project")->Arg(10000);
BENCHMARK(TypedList_Reference<double>)->Name("Float64List10000Encode/reference")->Arg(10000);
BENCHMARK(TypedListDecode_Project<double>)->Name("Float64List10000Decode/project")->Arg(10000);
BENCHMARK(TypedList_Reference<double>)->Name("Float64List10000Decode/reference")->Arg(10000);
BENCHMARK(TypedListEncode_Project<int32_t>)->Name("Int32List10000Encode/project")->Arg(10000);
BENCHMARK(TypedList_Reference<int32_t>)->Name("Int32List10000Encode/reference")->Arg(10000);
BENCHMARK(TypedListDecode_Project<int32_t>)->Name("Int32List10000Decode/project")->Arg(10000);
BENCHMARK(TypedList_Reference<int32_t>)->Name("Int32List10000Decode/reference")->Arg(10000);
// 1 << 20 elements of one byte each make 1,048,576 bytes, the 1 MiB in the name.
BENCHMARK(TypedListDecode_Project<uint8_t>)->Name("UInt8List1MiBDecode/project")->Arg(1 << 20);
BENCHMARK(TypedList_Reference<uint8_t>)->Name("UInt8List1MiBDecode/reference")->Arg(1 << 20);

// ---- a whole request through the messenger and the binding ----

class AnsweringApi : public FirebaseCoreHostApi {
 public:
  // Answers before it returns, with a response made from the arguments, so the round trip holds no
  // waiting and no work beyond building that response.
  void InitializeApp(
      const std::string& app_name, const CoreFirebaseOptions& request,
      std::function<void(firebase_core_windows::ErrorOr<CoreInitializeResponse>)> result) override {
    result(CoreInitializeResponse(app_name, request, EncodableMap{}));
  }
  // This and the next method complete the interface; the round trip sends on the initialize-app
  // channel only.
  void InitializeCore(
      std::function<void(firebase_core_windows::ErrorOr<EncodableList>)> result) override {
    result(EncodableList{});
  }
  void OptionsFromResource(
      std::function<void(firebase_core_windows::ErrorOr<CoreFirebaseOptions>)> result) override {
    result(RequestOptions());
  }
};

// `user_data` is the address of the `replies` counter in `RoundTrip_Project`, which must stay
// alive while replies can arrive. A null reply is counted as well: the check is for delivery, not
// content.
void OnReply(const uint8_t* reply, size_t, bool, void* user_data) {
  benchmark::DoNotOptimize(reply);
  ++*static_cast<int*>(user_data);
}

void RoundTrip_Project(benchmark::State& state) {
  // Declared before the engine so that it is destroyed after it: the channels bound below are
  // given a plain pointer to this object and do not own it.
  AnsweringApi api;
  flutter::FlutterEngine engine(flutter::EngineProject(L"data"));
  FirebaseCoreHostApi::BindChannels(engine.messenger(), &api);
  Bytes request = *PluginCodec().EncodeMessage(InitializeAppRequest());
  int replies = 0;
  uint64_t start = tarvel_bench::AllocationCount();
  for (auto _ : state) {
    // The loop neither waits nor runs a message loop, so it depends on each reply arriving during
    // this call or at least before the count is compared below.
    TarvelDartSideSendMessage(engine.engine(), firebase_core_windows::channels::kInitializeApp,
                              request.data(), request.size(), &OnReply, &replies);
  }
  tarvel_bench::ReportAllocations(state, start);
  // Without this check a request that went unanswered would pass for a very fast one. With it, the
  // benchmark reports an error instead of a figure.
  if (replies != static_cast<int>(state.iterations())) state.SkipWithError("missing replies");
}
BENCHMARK(RoundTrip_Project)->Name("InitializeAppRoundTrip/project");

// What the round trip cannot avoid: decode the request, build the response, encode the reply.
void RoundTrip_Reference(benchmark::State& state) {
  Bytes request = *PluginCodec().EncodeMessage(InitializeAppRequest());
  uint64_t start = tarvel_bench::AllocationCount();
  for (auto _ : state) {
    auto decoded = PluginCodec().DecodeMessage(request);
    // `args` and `options` refer into `decoded` and copy nothing; they hold only until it is
    // destroyed at the end of the iteration.
    const auto& args = std::get<EncodableList>(*decoded);
    const auto& options =
        std::any_cast<const CoreFirebaseOptions&>(std::get<CustomEncodableValue>(args[1]));
    // The reply is a list with the response as its one element, and is moved into the value being
    // encoded, so the list is not copied on the way.
    EncodableList reply;
    reply.push_back(EncodableValue(CustomEncodableValue(
        CoreInitializeResponse(std::get<std::string>(args[0]), options, EncodableMap{}))));
    auto bytes = PluginCodec().EncodeMessage(EncodableValue(std::move(reply)));
    benchmark::DoNotOptimize(bytes->data());
  }
  tarvel_bench::ReportAllocations(state, start);
}
BENCHMARK(RoundTrip_Reference)->Name("InitializeAppRoundTrip/reference");

}  // namespace

// Gzip and base64 of the payload path against zlib's own gzip and a plain table loop, 1 KiB
// and 1 MiB of text-like bytes.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "firebase/encodings/base64.h"
#include "firebase/encodings/gzip.h"

namespace {

// JSON-like bytes: what the payload compresses.
std::string Input(size_t size) {
  std::string text;
  while (text.size() < size) {
    text += "{\"agent\":\"fire-cpp/13.11.0 fire-cpp-os/windows\",\"dates\":[\"2026-12-";
    text += std::to_string(text.size() % 97);
    text += "\"]},";
  }
  text.resize(size);
  return text;
}

void Gzip_Project(benchmark::State& state) {
  std::string input = Input(static_cast<size_t>(state.range(0)));
  std::vector<uint8_t> out(firebase::ZLib::MaxCompressedSize(input.size()));
  firebase::ZLib zlib;
  zlib.SetGzipHeaderMode();
  for (auto _ : state) {
    size_t size = out.size();
    if (zlib.Compress(out.data(), &size, reinterpret_cast<const uint8_t*>(input.data()),
                      input.size()) != firebase::ZLib::kOk) {
      state.SkipWithError("compress failed");
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// zlib's own gzip wrapper (window bits 31) at the same level and memory. Like the project's
// ZLib, it keeps its stream from one member to the next (deflateReset): setting a stream up
// allocates a quarter of a megabyte, whose cost would otherwise depend on whether the heap
// happens to serve it without mapping fresh pages.
void Gzip_Reference(benchmark::State& state) {
  std::string input = Input(static_cast<size_t>(state.range(0)));
  std::vector<uint8_t> out(input.size() + input.size() / 1000 + 64);
  z_stream stream{};
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    state.SkipWithError("deflateInit2 failed");
    return;
  }
  for (auto _ : state) {
    deflateReset(&stream);
    stream.next_in = reinterpret_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END) state.SkipWithError("deflate failed");
    benchmark::DoNotOptimize(out.data());
  }
  deflateEnd(&stream);
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(Gzip_Project)->Name("Gzip1KiB/project")->Arg(1 << 10);
BENCHMARK(Gzip_Reference)->Name("Gzip1KiB/reference")->Arg(1 << 10);
BENCHMARK(Gzip_Project)->Name("Gzip1MiB/project")->Arg(1 << 20);
BENCHMARK(Gzip_Reference)->Name("Gzip1MiB/reference")->Arg(1 << 20);

void Base64_Project(benchmark::State& state) {
  std::string input = Input(static_cast<size_t>(state.range(0)));
  std::string out;
  for (auto _ : state) {
    if (!firebase::EncodeBase64(input, &out, true, false)) state.SkipWithError("encode failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// A plain table loop: three bytes in, four characters out.
void Base64_Reference(benchmark::State& state) {
  static const char kTable[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string input = Input(static_cast<size_t>(state.range(0)));
  std::string out;
  for (auto _ : state) {
    out.resize((input.size() + 2) / 3 * 4);
    const auto* in = reinterpret_cast<const uint8_t*>(input.data());
    size_t i = 0;
    size_t o = 0;
    for (; i + 3 <= input.size(); i += 3) {
      uint32_t v = uint32_t{in[i]} << 16 | uint32_t{in[i + 1]} << 8 | in[i + 2];
      out[o++] = kTable[v >> 18];
      out[o++] = kTable[(v >> 12) & 63];
      out[o++] = kTable[(v >> 6) & 63];
      out[o++] = kTable[v & 63];
    }
    if (i < input.size()) {
      uint32_t v = uint32_t{in[i]} << 16 | (i + 1 < input.size() ? uint32_t{in[i + 1]} << 8 : 0);
      out[o++] = kTable[v >> 18];
      out[o++] = kTable[(v >> 12) & 63];
      if (i + 1 < input.size()) out[o++] = kTable[(v >> 6) & 63];
    }
    out.resize(o);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(Base64_Project)->Name("Base64Encode1KiB/project")->Arg(1 << 10);
BENCHMARK(Base64_Reference)->Name("Base64Encode1KiB/reference")->Arg(1 << 10);
BENCHMARK(Base64_Project)->Name("Base64Encode1MiB/project")->Arg(1 << 20);
BENCHMARK(Base64_Reference)->Name("Base64Encode1MiB/reference")->Arg(1 << 20);

}  // namespace

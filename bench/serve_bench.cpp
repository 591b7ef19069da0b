// Serving cost of the app-local scheme: one request through the resolver (resolve the URL,
// decode the stored brotli stream, build the response), for each page file, beside the bare
// brotli decode of the same stored bytes into a buffer made beforehand, and a plain copy of
// the decoded bytes into a new buffer (what any serving from memory costs at least).
//
// Run by bench/run; on its own: build/bench/bench/mirvolt_serve_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/generate_context.hpp"
#include "core/assets/asset_resolver.hpp"

namespace {

using mirvolt::core::AppContext;

const AppContext& context() {
  static const AppContext c = mirvolt::app::generateContext().value();
  return c;
}

struct File {
  const char* name;  // benchmark argument label
  const char* url;   // what the web view asks for
  const char* key;   // the table entry that answers it
};

// The host page and its script, as the web view asks for them.
constexpr File kFiles[] = {
    {"index.html", "mirvolt://localhost/", "/index.html"},
    {"script.js", "mirvolt://localhost/assets/index-DSoL-_z9.js", "/assets/index-DSoL-_z9.js"},
};

std::span<const std::uint8_t> stored(const File& f) {
  for (const auto& e : context().assets.entries())
    if (e.key == f.key) return e.brotli;
  std::fprintf(stderr, "serve_bench: no asset %s in the table\n", f.key);
  std::exit(1);
}

std::vector<std::uint8_t> decoded(const File& f) {
  auto content = context().assets.lookup(f.key);
  if (!content) {
    std::fprintf(stderr, "serve_bench: %s does not decode\n", f.key);
    std::exit(1);
  }
  return *content;
}

std::optional<std::string_view> csp() {
  const auto& c = context().config.app.security.csp;
  return c ? std::optional<std::string_view>(*c) : std::nullopt;
}

void BM_Request(benchmark::State& state) {
  const File& f = kFiles[state.range(0)];
  const auto policy = csp();
  const std::size_t size = decoded(f).size();
  for (auto _ : state) {
    mirvolt::core::AssetResponse r =
        mirvolt::core::resolveAssetRequest(f.url, context().assets, policy);
    if (r.status != 200 || r.body.size() != size) state.SkipWithError("wrong response");
    benchmark::DoNotOptimize(r.body.data());
  }
  state.SetLabel(f.name);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void BM_BareDecode(benchmark::State& state) {
  const File& f = kFiles[state.range(0)];
  const auto in = stored(f);
  std::vector<std::uint8_t> out(decoded(f).size());
  for (auto _ : state) {
    std::size_t out_size = out.size();
    if (BrotliDecoderDecompress(in.size(), in.data(), &out_size, out.data()) !=
        BROTLI_DECODER_RESULT_SUCCESS)
      state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel(f.name);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
}

void BM_Copy(benchmark::State& state) {
  const File& f = kFiles[state.range(0)];
  const std::vector<std::uint8_t> plain = decoded(f);
  for (auto _ : state) {
    std::vector<std::uint8_t> copy(plain);
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel(f.name);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plain.size()));
}

}  // namespace

BENCHMARK(BM_Request)->DenseRange(0, 1);
BENCHMARK(BM_BareDecode)->DenseRange(0, 1);
BENCHMARK(BM_Copy)->DenseRange(0, 1);

BENCHMARK_MAIN();

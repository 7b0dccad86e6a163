// Chart parse: 2,000 entries in the pack's own format (the pack's longest chart repeated, later
// copies shifted in time), through JsonRead::ParseENJsonToObj. Reports CPU time per parse and heap
// allocations per parse (malloc, calloc, realloc and new, after a first parse has grown the
// reader's buffers). BM_NlohmannDocument2000 is the same text as a bare nlohmann document, for
// comparison with the general JSON library.
//   bench_chart --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "bench/support/bench_main.hpp"
#include "engine/storage/atomic_file.hpp"
#include "src/gameplay/json_read.hpp"
#include "tests/support/alloc_count.hpp"

namespace {

// The entries of the longest pack chart, repeated until there are `count`, one per line.
std::string chart_text(std::size_t count) {
  nlohmann::json longest = nlohmann::json::array();
  for (const auto& f : std::filesystem::directory_iterator(bench::pack_dir() / "web/json")) {
    std::string text;
    engine::read_file(f.path(), text);
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_array() && doc.size() > longest.size()) longest = std::move(doc);
  }
  if (longest.empty()) return "[]";
  const double span = longest.back()["time"].get<double>() + 500.0;
  std::string out = "[\n";
  for (std::size_t i = 0; i < count; ++i) {
    const auto& e = longest[i % longest.size()];
    const double t = e["time"].get<double>() + span * static_cast<double>(i / longest.size());
    out += fmt::format("{}{{\"time\":{:.3f},\"pressKey\":\"{}\"}}", i ? ",\n" : "", t,
                       e["pressKey"].get<std::string>());
  }
  return out + "\n]";
}

void BM_ParseChart2000(benchmark::State& state) {
  const std::string text = chart_text(2000);
  cadenza::JsonRead warm;
  if (!warm.ParseENJsonToObj(text)) {
    state.SkipWithError("the chart does not parse");
    return;
  }
  std::uint64_t allocs = 0;
  std::size_t entries = 0;
  for (auto _ : state) {
    const auto before = alloc_count::this_thread();
    cadenza::JsonRead reader;
    auto r = reader.ParseENJsonToObj(text);
    entries = reader.rhythms.size();
    benchmark::DoNotOptimize(r);
    allocs += alloc_count::this_thread() - before;
  }
  state.counters["allocs_per_parse"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
  state.counters["entries"] = static_cast<double>(entries);
  state.counters["text_kB"] = static_cast<double>(text.size()) / 1024.0;
}
BENCHMARK(BM_ParseChart2000)->Unit(benchmark::kMicrosecond);

void BM_NlohmannDocument2000(benchmark::State& state) {
  const std::string text = chart_text(2000);
  for (auto _ : state) {
    auto doc = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(doc);
  }
}
BENCHMARK(BM_NlohmannDocument2000)->Unit(benchmark::kMicrosecond);

}  // namespace

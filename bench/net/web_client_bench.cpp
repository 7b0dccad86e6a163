// Round trips through the web client (worker thread + main-thread queue), over loopback HTTP and
// file://, and package loads through the asset system.
#include <benchmark/benchmark.h>

#include "engine/assets/asset_packages.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/net/web_client.hpp"
#include "tests/support/http_server.hpp"
#include "tests/support/pump.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

// Serves a body of range(0) bytes from a local server and fetches it once per iteration. The next
// get starts only when the previous task is done, so the time is that of one request at a time,
// not of parallel ones.
void BM_HttpGet(benchmark::State& state) {
  engine::ManualClock clock;
  engine::Engine engine{clock};
  cadenza::test::HttpServer server;
  engine::WebClient client;
  std::string body(static_cast<std::size_t>(state.range(0)), 'x');
  server.route("GET", "/body", cadenza::test::HttpResponse{.body = body});
  std::string url = server.url("/body");
  for (auto _ : state) {
    auto task = client.get(url);
    cadenza::test::pump_until_done(engine, task);
    if (!task.result().ok()) state.SkipWithError(task.result().error().message.c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
// Real time, because the transfer runs on the worker thread and the main thread's CPU time would
// leave it out.
BENCHMARK(BM_HttpGet)->Arg(1024)->Arg(1 << 20)->UseRealTime();

// The file is written before the loop, so only fetching it is timed.
void BM_FileGet(benchmark::State& state) {
  engine::ManualClock clock;
  engine::Engine engine{clock};
  engine::WebClient client;
  cadenza::test::TempDir dir;
  auto file = dir.write("chart.json", std::string(static_cast<std::size_t>(state.range(0)), 'x'));
  std::string url = "file://" + file.string();
  for (auto _ : state) {
    auto task = client.get(url);
    cadenza::test::pump_until_done(engine, task);
    if (!task.result().ok()) state.SkipWithError(task.result().error().message.c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_FileGet)->Arg(1024)->Arg(1 << 20)->UseRealTime();

// Loads by label from a folder of 32 files of 8 KiB, 256 KiB in all. The release is inside the
// loop, so each iteration times a load together with its release and carries no handle into the
// next one.
void BM_PackageLabelLoad(benchmark::State& state) {
  engine::ManualClock clock;
  engine::Engine engine{clock};
  cadenza::test::TempDir dir;
  for (int i = 0; i < 32; ++i) dir.write("packages/Sound/s" + std::to_string(i) + ".mp3", std::string(8192, 'm'));
  dir.write("packages/Sound/labels.json", R"({"*": ["Sound"]})");
  engine::ContentPack pack(dir.path());
  engine::AssetPackages packages(pack);
  for (auto _ : state) {
    auto h = packages.load_keys({"Sound"}, engine::MergeMode::Union);
    cadenza::test::pump_until_done(engine, h.task());
    packages.release(h);
  }
}
BENCHMARK(BM_PackageLabelLoad)->UseRealTime();

}  // namespace

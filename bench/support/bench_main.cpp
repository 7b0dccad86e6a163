/*
 * Starts a benchmark program and finds its content pack. The log and the environment are set
 * before the benchmarks run, since the code they call reads both. A pack folder already in the
 * environment wins over the configured one in both places that choose.
 */
#include "bench/support/bench_main.hpp"

#include <benchmark/benchmark.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace bench {

const std::filesystem::path& pack_dir() {
  // The lookup runs once, on the first call; later changes to the environment have no effect.
  static const std::filesystem::path dir = [] {
    const char* env = std::getenv("CADENZA_CONTENT_DIR");
    std::filesystem::path p = env && *env ? std::filesystem::path(env) : std::filesystem::path(CADENZA_PACK_DIR);
    std::error_code ec;
    // The error_code form makes an unreadable path count as missing instead of throwing.
    if (!std::filesystem::is_directory(p / "resources", ec)) {
      std::fprintf(stderr, "bench: no content pack at %s (set CADENZA_CONTENT_DIR to the pack folder)\n",
                   p.c_str());
      std::exit(2);
    }
    return p;
  }();
  return dir;
}

}  // namespace bench

int main(int argc, char** argv) {
  spdlog::set_default_logger(spdlog::stderr_color_mt("bench"));
  // The game code looks the pack up on its own; it must find the one the benchmark reports on.
  if (const char* env = std::getenv("CADENZA_CONTENT_DIR"); !env || !*env) {
    std::error_code ec;
    if (std::filesystem::is_directory(CADENZA_PACK_DIR, ec)) ::setenv("CADENZA_CONTENT_DIR", CADENZA_PACK_DIR, 1);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

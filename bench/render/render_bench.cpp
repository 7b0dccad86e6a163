// Renderer costs: a whole EngineDemo frame on the software renderer (what a headless screenshot
// costs), shaping and measuring a mixed-script line, and rasterising one without the cache.
#include <benchmark/benchmark.h>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/device/device.hpp"
#include "engine/demo/engine_demo.hpp"
#include "engine/render/backends/headless/headless_backend.hpp"
#include "engine/render/render_system.hpp"

namespace {

constexpr const char* kMixed = "Cadenza 你好 สวัสดี Tiếng Việt Привет Türkçe";

void BM_DrawEngineDemoFrame(benchmark::State& state) {
  engine::Device::get().set_screen_size(540, 1170);
  engine::ManualClock clock;
  engine::Engine eng(clock);
  engine::HeadlessBackend backend(540, 1170);
  engine::RenderSystem render(backend);
  engine::register_engine_demo(eng);
  eng.load_scene_now(engine::kEngineDemoScene);
  render.draw_now();  // fonts opened, text textures made
  for (auto _ : state) {
    render.draw_now();
    benchmark::DoNotOptimize(backend.surface());
  }
  state.counters["text_rasterisations"] = static_cast<double>(render.ui().text_rasterisations());
}
BENCHMARK(BM_DrawEngineDemoFrame)->Unit(benchmark::kMillisecond);

void BM_MeasureMixedLine(benchmark::State& state) {
  engine::FontLibrary fonts;
  engine::TextEngine text(fonts);
  text.measure_line(kMixed, 36);
  for (auto _ : state) benchmark::DoNotOptimize(text.measure_line(kMixed, 36));
}
BENCHMARK(BM_MeasureMixedLine)->Unit(benchmark::kMicrosecond);

void BM_RasteriseMixedLine(benchmark::State& state) {
  engine::FontLibrary fonts;
  engine::TextEngine text(fonts);
  SDL_FreeSurface(text.render_line(kMixed, 36));
  for (auto _ : state) SDL_FreeSurface(text.render_line(kMixed, 36));
}
BENCHMARK(BM_RasteriseMixedLine)->Unit(benchmark::kMicrosecond);

}  // namespace

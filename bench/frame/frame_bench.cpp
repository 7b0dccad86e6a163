// A headless frame of a busy screen: 2,000 UI nodes (RectTransform + Image), 200 running tweens
// and 50 routines, stepped on the manual clock. Reports CPU time per frame and heap allocations
// per steady-state frame (global operator new is counted).
//
//   bench_frame --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/support/alloc_count.hpp"
#include "engine/core/engine.hpp"
#include "engine/device/device.hpp"
#include "engine/tween/tween.hpp"
#include "engine/tween/ui_tweens.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_input.hpp"


namespace {

using namespace engine;

int g_ticks = 0;

Routine ticker(bool by_seconds) {
  for (;;) {
    if (by_seconds)
      co_await WaitSeconds{0.05f};
    else
      co_await WaitFrame{};
    ++g_ticks;
  }
}

struct Screen {
  ManualClock clock{1.0 / 60.0};
  Engine eng{clock};
  UiInput input;
  TweenManager tweens{512};
  std::vector<Image*> images;

  Screen() {
    Device::get().set_screen_size(540, 1170);
    eng.add_system(Phase::Input, input);
    eng.add_system(Phase::Animate, tweens);
    Node& root = eng.scene().create("Canvas");
    root.add_component<RectTransform>();
    root.add_component<Canvas>();
    // 40 panels of 49 rows (plus the canvas): 2,000 nodes with a rectangle and an image.
    int made = 0;
    for (int p = 0; p < 40 && made < 2000; ++p) {
      Node& panel = root.add_child("Panel");
      auto& prt = panel.add_component<RectTransform>();
      prt.set_anchors({0, 0}, {1, 1});
      prt.set_size_delta({-20, -20});
      images.push_back(&panel.add_component<Image>());
      ++made;
      for (int r = 0; r < 49 && made < 2000; ++r) {
        Node& row = panel.add_child("Row");
        auto& rt = row.add_component<RectTransform>();
        rt.set_anchors({0, 1}, {1, 1});
        rt.set_pivot({0.5f, 1});
        rt.set_anchored_position({0, -40.0f * static_cast<float>(r)});
        rt.set_size_delta({-10, 36});
        images.push_back(&row.add_component<Image>());
        ++made;
      }
    }
    // 200 endless tweens over positions, scales, colours and fills.
    for (int i = 0; i < 200; ++i) {
      Image& img = *images[static_cast<std::size_t>(i) * 9 + 1];
      RectTransform& rt = *img.node().get_component<RectTransform>();
      Tween t;
      switch (i % 4) {
        case 0: t = tween_anchored_position_x(rt, 120, 0.8f); break;
        case 1: t = tween_scale(rt, {1.2f, 1.2f}, 0.5f); break;
        case 2: t = tween_color(img, Color{1, 0.5f, 0.2f, 0.6f}, 1.1f); break;
        default: t = tween_fill_amount(img, 0.1f, 0.7f); break;
      }
      t.set_loops(-1, LoopType::Yoyo).set_ease(Ease::InOutQuad);
    }
    for (int i = 0; i < 50; ++i) images[static_cast<std::size_t>(i) * 37]->node().start_routine(ticker(i % 2 == 0));
    for (int i = 0; i < 120; ++i) eng.step();  // warm up: every buffer at its steady size
  }
  ~Screen() {
    eng.remove_system(input);
    eng.remove_system(tweens);
  }
};

// What a renderer reads each frame: every image's canvas rectangle and draw colour.
float read_draw_data(const std::vector<Image*>& images) {
  float sum = 0;
  for (Image* img : images) {
    Rect r = img->rect_transform().world_rect();
    sum += r.x + r.width + img->effective_color().a;
  }
  return sum;
}

void BM_FrameStep(benchmark::State& state) {
  Screen s;
  std::uint64_t allocs = 0, frames = 0;
  for (auto _ : state) {
    std::uint64_t before = alloc_count::process();
    s.eng.step();
    allocs += alloc_count::process() - before;
    ++frames;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
  state.counters["tweens"] = static_cast<double>(s.tweens.active_count());
  state.counters["routines"] = static_cast<double>(s.eng.routines().count());
}
BENCHMARK(BM_FrameStep)->Unit(benchmark::kMicrosecond);

void BM_FrameStepAndDrawData(benchmark::State& state) {
  Screen s;
  std::uint64_t allocs = 0, frames = 0;
  for (auto _ : state) {
    std::uint64_t before = alloc_count::process();
    s.eng.step();
    benchmark::DoNotOptimize(read_draw_data(s.images));
    allocs += alloc_count::process() - before;
    ++frames;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
  state.counters["nodes"] = static_cast<double>(s.images.size());
}
BENCHMARK(BM_FrameStepAndDrawData)->Unit(benchmark::kMicrosecond);

}  // namespace

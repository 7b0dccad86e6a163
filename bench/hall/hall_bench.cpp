// Recycling list: RefreshItem while scrolling through 10,000 items, one refresh per content move
// (as the per-frame follow does). Reports CPU time per refresh and heap allocations per refresh
// in steady state (global operator new is counted); the target is none.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "tests/support/alloc_count.hpp"
#include "engine/core/engine.hpp"
#include "engine/ui/rect_transform.hpp"
#include "src/hall/ui_list.hpp"


namespace {

struct Row : cadenza::UIComponent {
  std::int32_t shown = -1;
};

void BM_RefreshItemScrolling10000(benchmark::State& state) {
  engine::ManualClock clock{1.0 / 60};
  engine::Engine eng{clock};
  engine::Node& view = eng.scene().create("Viewport");
  engine::rect_transform_of(view).set_size_delta({1080, 1980});
  engine::Node& content = view.add_child("Content");
  auto& crt = engine::rect_transform_of(content);
  crt.set_anchors({0, 1}, {0, 1});
  crt.set_pivot({0, 1});
  auto& list = content.add_component<cadenza::UIList>();
  list.ViewPort = &engine::rect_transform_of(view);
  list.StartAxis = 1;
  list.CellSize = {1000, 210};
  const cadenza::ViewTemplate tmpl = [](engine::Node& parent) -> cadenza::UIComponent& {
    engine::Node& n = parent.add_child("Row");
    engine::rect_transform_of(n);
    return n.add_component<Row>();
  };
  std::int64_t fills = 0;
  list.BindItemsRenderHandle<Row>(
      [&fills](std::int32_t i, cadenza::UIComponent& v) {
        static_cast<Row&>(v).shown = i;
        ++fills;
      },
      tmpl, 10000);
  const float end = list.contentSize.y - 1980.0f;
  float y = 0;
  // Warm up: one full pass grows the scratch buffers.
  for (float w = 0; w < end; w += 97) {
    crt.set_anchored_position_y(w);
    list.RefreshItem();
  }
  const std::int64_t views = list.CreatedViews();
  std::uint64_t allocs = 0, refreshes = 0;
  for (auto _ : state) {
    y += 37.0f;  // about 2.2 px per frame at 60 frames/s on a 540-wide window
    if (y > end) y = 0;
    crt.set_anchored_position_y(y);
    const auto before = alloc_count::process();
    list.RefreshItem();
    allocs += alloc_count::process() - before;
    ++refreshes;
  }
  state.counters["allocs_per_refresh"] = static_cast<double>(allocs) / static_cast<double>(refreshes ? refreshes : 1);
  state.counters["views_created_while_scrolling"] = static_cast<double>(list.CreatedViews() - views);
  state.counters["live_views"] = static_cast<double>(list.listElements.size());
  benchmark::DoNotOptimize(fills);
}
BENCHMARK(BM_RefreshItemScrolling10000);

}  // namespace

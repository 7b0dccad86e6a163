/*
 * Sets a row's width from the rectangles below it. Enabling the component starts a coroutine that
 * resumes at the end of the frame and calls Fit, which gathers rectangles depth first and adds up
 * their widths.
 */
#include "src/ui/size_fitter.hpp"

#include <vector>

#include "engine/core/node.hpp"
#include "engine/core/routine.hpp"
#include "engine/ui/rect_transform.hpp"

namespace cadenza {

namespace {
engine::Routine fit_at_end_of_frame(SizeFitter* self, engine::NodeRef node) {
  co_await engine::WaitEndOfFrame{};
  // The node may be destroyed or disabled during the wait, so the reference is tested before self
  // is touched.
  if (node && self->active_and_enabled()) self->Fit();
}

void collect(engine::Node& n, std::vector<engine::RectTransform*>& out, std::size_t limit) {
  // An inactive node leaves out its whole subtree. A node without a rectangle uses up none of the
  // limit, but its children are still searched.
  if (out.size() >= limit || !n.active_self() || n.destroyed()) return;
  if (auto* rt = n.get_component<engine::RectTransform>()) out.push_back(rt);
  for (std::size_t i = 0; i < n.child_count() && out.size() < limit; ++i) collect(*n.child(i), out, limit);
}
}  // namespace

void SizeFitter::on_enable() { start_routine(fit_at_end_of_frame(this, node().ref())); }

void SizeFitter::Fit() {
  engine::Node& row = node();
  // The row and its descendants, depth first, row first: the first n + 1 of them.
  std::vector<engine::RectTransform*> rects;
  collect(row, rects, row.child_count() + 1);
  float sum = 0.0f;
  for (auto* rt : rects) sum += rt->size().x;
  engine::RectTransform& self = engine::rect_transform_of(row);
  sum -= self.size().x;  // the row itself was counted first
  self.set_size_delta({sum, kRowHeight});
}

}  // namespace cadenza

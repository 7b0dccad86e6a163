/*
 * Tints two images to suit the skin, looking them up in the subtree when they were not assigned
 * beforehand.
 */
#include "src/gameplay/evaluation_change.hpp"

#include <vector>

#include "engine/core/node.hpp"
#include "engine/ui/image.hpp"
#include "src/gameplay/music_particle_manager.hpp"

namespace cadenza {

void EvaluationChange::awake() { Instance = this; }

void EvaluationChange::on_destroy() {
  // A newer instance may have registered since; it must stay reachable when this one goes.
  if (Instance == this) Instance = nullptr;
}

void EvaluationChange::EffectChange(SkinNameEnum skin) {
  if (!image1 || !image2) {
    std::vector<engine::Image*> found;
    node().get_components_in_children<engine::Image>(found);
    if (!image1 && !found.empty()) image1 = found[0];
    if (!image2 && found.size() > 1) image2 = found[1];
  }
  engine::Color c = skin == SkinNameEnum::电玩城 ? *ParseHtmlColor("#F8F4DE") : engine::Color::white();
  // Only the colour changes; each image keeps its current alpha.
  for (engine::Image* im : {image1, image2})
    if (im) im->color = c.with_alpha(im->color.a);
}

}  // namespace cadenza

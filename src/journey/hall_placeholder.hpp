#pragma once
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/engine.hpp"
#include "engine/ui/text.hpp"
#include "src/results/settlement.hpp"
#include "src/shell/game_manager.hpp"

namespace cadenza {

// The hall placeholder: until the song hall exists, a panel that says so and plays the selected
// song.
class HallPlaceholder final : public engine::Component {
 public:
  engine::Text* song = nullptr;
  void Play() {
    if (left_) return;
    left_ = true;
    engine::Engine::get().load_scene(Settlement::NextSceneName());
  }

 protected:
  void start() override {
    auto* gm = GameManager::Instance();
    if (song && gm) {
      const std::string id = gm->SelectedMusic();
      MusicInfo* info = gm->musicCenter ? gm->musicCenter->Find(id) : nullptr;
      song->text = info ? info->musicName + " - " + info->singerName : id;
    }
  }

 private:
  bool left_ = false;
};

}  // namespace cadenza

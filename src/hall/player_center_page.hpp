#pragma once
// The player center page over the hall: the player's points (all time, this week, this month),
// songs finished, coins and stars, the skin in use, and the interface language, whose row opens
// the language page. The figures are read again each time the page is shown, and the language's
// name whenever the language changes. Main thread only.
#include <memory>

#include "engine/core/component.hpp"
#include "engine/core/node.hpp"

namespace engine {
class Text;
}

namespace cadenza {

class HallSubPage;

class PlayerCenterPage : public engine::Component {
 public:
  engine::Text* totalPoint = nullptr;
  engine::Text* weekPoint = nullptr;
  engine::Text* monthPoint = nullptr;
  engine::Text* finishedSongs = nullptr;
  engine::Text* coins = nullptr;
  engine::Text* stars = nullptr;
  engine::Text* skin = nullptr;      // bound to the skin's member name as key
  engine::Text* language = nullptr;  // the language's own name

  void Refresh();

 protected:
  void awake() override;
  void on_enable() override { Refresh(); }

 private:
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
};

// The page under `canvas`, hidden; its language row opens `languagePage`.
HallSubPage& BuildPlayerCenterPage(engine::Node& canvas, HallSubPage& languagePage);

}  // namespace cadenza

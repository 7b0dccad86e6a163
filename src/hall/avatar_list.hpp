#pragma once
// The avatar picker of the ranking panel: a grid of the covers of every searchable song. A tap
// gives that song's cover to the player's card and closes the picker. Main thread only.
#include <cstdint>
#include <string>

#include "engine/core/component.hpp"
#include "src/hall/ui_list.hpp"

namespace engine {
class Image;
class Button;
}  // namespace engine

namespace cadenza {

class AvatarUnit : public UIComponent {
 public:
  static constexpr const char* kNoCover = "res:歌曲列表/DefaultCover";
  engine::Image* cover = nullptr;
  engine::Button* button = nullptr;
  std::string id;

  void Init(const std::string& songId);
  void ChangeClick();

 protected:
  void awake() override;

 private:
  std::uint64_t coverGen_ = 0;  // the cover request that may still land
};

class AvatarList : public engine::Component {
 public:
  UIList* uiList = nullptr;
  ViewTemplate cellTemplate;

  // Binds the grid to the ranking panel's avatar ids.
  void InitAvatarList();

 private:
  void Fill(std::int32_t index, UIComponent& view);
};

}  // namespace cadenza

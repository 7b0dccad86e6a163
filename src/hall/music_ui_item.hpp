#pragma once
// MusicUIItem: one song row of the hall's lists (and of the search results). A row is reused for
// other songs while the list scrolls, so Init rewrites every part it shows. Parts are found by
// child name on wake: "Albumicon" (cover), "musicName", "singerName", "afterunlock" (with the
// play control "Playbtn" and "Star1".."Star3"), "Playing" (now-playing overlay, child "Text" is
// the loading caption), "Addtional" (category badge). The first "Playbtn" in the row (the one on
// the cover) is the preview control. Main thread only.
#include <map>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/node.hpp"
#include "engine/ui/geometry.hpp"
#include "src/music/music_info.hpp"
#include "src/content/cover_loader.hpp"
#include "src/hall/ui_component.hpp"

namespace engine {
class Image;
class Text;
class Button;
}  // namespace engine

namespace cadenza {

class MusicUIItem : public UIComponent {
 public:
  static constexpr const char* kDefaultCover = "res:歌曲列表/DefaultCover";
  static constexpr const char* kClassicBg = "res:09主界面+搜索/歌曲列表/古典音乐特殊";
  static constexpr const char* kDefaultBg = "res:09主界面+搜索/歌曲列表/默认";
  static constexpr const char* kStarOn = "res:09主界面+搜索/歌曲列表/星星有色";
  static constexpr const char* kStarOff = "res:09主界面+搜索/歌曲列表/星星无色";
  static constexpr const char* kBadgeFolder = "res:09主界面+搜索/歌曲列表/分类/";
  static constexpr const char* kFallbackFont = "Arial.ttf";

  // Clips loaded by previews, by song id; shared by every row for as long as the hall lives.
  static inline std::map<std::string, engine::ClipPtr> LoadedClips;

  // Editor-set parts.
  engine::NodeRef beforeunlock;
  engine::NodeRef playEffect;  // spectrum effect anchor: active while the row plays
  engine::Text* beforeDifficulty = nullptr;
  engine::Text* afterDifficulty = nullptr;
  engine::Color easyColor{0.45f, 0.85f, 0.45f, 1};
  engine::Color normalColor{0.35f, 0.65f, 1.0f, 1};
  engine::Color hardColor{1.0f, 0.6f, 0.2f, 1};
  engine::Color crazyColor{1.0f, 0.25f, 0.35f, 1};
  float animTime = 0.5f;
  float delayTime = 0.05f;
  std::int32_t anim_count = 0;

  // Filling and actions.
  void Init(MusicInfoPtr info, std::string sceneName, engine::Node* fewCoin = nullptr);
  void ClickPlay();
  void MusicPlayClick(const std::string& sceneName);
  void SetCover(const CoverTexture& texture);
  void SetClip(const engine::ClipPtr& clip);
  const MusicInfoPtr& MusicInfo_() const { return info_; }

  // Slides.
  void Play_2(std::int32_t count);
  void Play();
  void PlayBack();
  void UIDestroy();

  // State as shown (for tests and the screenshots): idle, loading, playing.
  bool IsPlaying() const;
  bool OverlayShown() const;
  bool LoadingShown() const;
  bool PreviewShown() const;
  // The keyboard focus mark (child "Focus", when the row has one).
  void SetFocused(bool focused);
  bool FocusShown() const;
  const std::string& PageLabel() const { return sceneName_; }
  std::string CoverTexture_() const;

  // Parts.
  engine::Image* Albumicon = nullptr;
  engine::Text* musicName = nullptr;
  engine::Text* singerName = nullptr;
  engine::Node* afterunlock = nullptr;
  engine::Node* Playing = nullptr;
  engine::Node* loadingText = nullptr;
  engine::Image* Addtional = nullptr;
  engine::Button* previewButton = nullptr;
  engine::Button* playButton = nullptr;
  engine::Image* stars[3] = {nullptr, nullptr, nullptr};
  engine::Image* background = nullptr;
  engine::Node* focusMark = nullptr;

 protected:
  void awake() override;
  void update(float delta_sec) override;

 private:
  void FindParts();
  void SetTextChecked(engine::Text& text, const std::string& value);
  void ShowPlaying(bool playing);
  void StopSlide();

  MusicInfoPtr info_;
  std::string sceneName_;
  engine::NodeRef fewCoin_;
  bool previewBound_ = false;
  bool coverArrived_ = false;
  float rememberedX_ = 0;
  std::uint64_t initGen_ = 0;  // bumps on each Init: late covers for an older song are ignored
};

}  // namespace cadenza

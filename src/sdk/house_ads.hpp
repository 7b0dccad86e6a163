#pragma once
// The publisher layer's adverts: short house adverts that promote songs of the content pack.
// Rewarded videos and interstitials are full-screen overlays on a persistent node
// ("HouseAdOverlay") that count down and can be closed; a rewarded video completes (success)
// when its countdown ends and fails when closed early, an interstitial reports its close either
// way. Banners ("HouseBanner") and native icons ("HouseNativeIcon") are small promos drawn where
// asked. A new advert is ready `load_sec` after the previous one closed (a load, as an ad
// network would have). Settings (docs/settings.md): house_ad_video, house_ad_inters,
// house_ad_native_icon (bools), house_ad_video_sec, house_ad_inters_sec, house_ad_load_sec.
// Main thread; frame time only.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/node.hpp"
#include "src/sdk/sdk_types.hpp"

namespace engine {
class Text;
}

namespace cadenza {

struct HousePromo {
  std::string musicId;
  std::string musicName;
  std::string singerName;
  std::string coverFile;  // absolute path of the cover image, "" when none
};

// The songs the house adverts promote: the pack's catalogue (resources "MusicLib/AllMusicInfo").
std::vector<HousePromo> LoadHousePromos();

// One advert on screen: counts down `duration` seconds, then closes itself as completed;
// Close() before that closes it as not completed. `done(completed)` runs once.
class HouseAdOverlay : public engine::Component {
 public:
  enum class Kind { Video, Inters, NativeBig };
  void Setup(Kind kind, const HousePromo& promo, float durationSec, std::function<void(bool)> done);
  void Close();  // the close button
  float remaining_sec() const { return remaining_; }
  Kind kind() const { return kind_; }

 protected:
  void update(float dt) override;

 private:
  void Finish(bool completed);
  Kind kind_ = Kind::Video;
  float remaining_ = 0.0f;
  bool finished_ = false;
  engine::Text* countdown_ = nullptr;
  std::function<void(bool)> done_;
};

class HouseAds : public engine::Component {
 public:
  // Reads the settings and the promos; adverts start loading now.
  void Init();

  bool VideoReady() const;
  bool IntersReady() const;
  bool NativeIconEnabled() const { return nativeIcon_; }
  bool Showing() const { return overlay_ != nullptr; }
  HouseAdOverlay* overlay() const;

  // false (and nothing shown) when not ready.
  bool ShowVideo(const std::string& sceneName, std::function<void(bool)> done);
  bool ShowInters(const std::string& sceneName, std::function<void()> closed);
  bool ShowNativeBig(const std::string& sceneName, std::function<void()> closed);
  void ShowBanner(BannerType type);
  void HideBanner();
  // x, y: fractions of the screen, y from the top.
  void ShowIcon(const std::string& name, float x, float y);
  void HideIcon(const std::string& name);
  void CloseAll();

  const std::vector<HousePromo>& promos() const { return promos_; }

 protected:
  void update(float dt) override;

 private:
  const HousePromo& NextPromo();
  engine::Node& Layer(int sortOrder, const std::string& name);
  HouseAdOverlay* Open(HouseAdOverlay::Kind kind, float durationSec, std::function<void(bool)> done);

  std::vector<HousePromo> promos_;
  std::size_t next_ = 0;
  bool video_ = true, inters_ = true, nativeIcon_ = true;
  float videoSec_ = 5.0f, intersSec_ = 3.0f, loadSec_ = 1.0f;
  float sinceClose_ = 0.0f;
  engine::NodeRef overlayNode_;
  HouseAdOverlay* overlay_ = nullptr;
  engine::NodeRef banner_;
};

}  // namespace cadenza

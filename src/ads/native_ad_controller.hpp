#pragma once
// NativeAdController: places the native icon advert of the results screen. The position comes
// from "Pos.json" on the content server (setting "native_pos_url"; empty: <content base>/Pos.json),
// fetched through the SDK facade with a 60-second limit and cached for the run once it succeeds;
// without it the position is computed from the controller's place between two anchors.
#include <optional>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/node.hpp"

namespace cadenza {

struct NativePos {
  float PosX = 0.0f;  // fractions of the screen
  float PosY = 0.0f;
};

class NativeAdController : public engine::Component {
 public:
  static constexpr float kFetchTimeoutSec = 60.0f;
  static constexpr const char* kScene = "结束页";

  static std::string PosURL();
  static inline std::optional<NativePos> Pos;  // cached for the run
  // Parses {"PosX": .., "PosY": ..}; nothing when the text is not such an object.
  static std::optional<NativePos> ParsePos(const std::string& text);

  // Editor anchors of the area the controller sits in.
  engine::NodeRef LeftTop;
  engine::NodeRef RightDown;

  NativePos ComputedPos() const;

 protected:
  void on_enable() override;
  void on_disable() override;

 private:
  void Show(bool cached);
  int generation_ = 0;  // answers for an earlier activation are dropped
};

}  // namespace cadenza

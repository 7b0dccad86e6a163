#pragma once
// Layout passes: horizontal/vertical layout groups and a content size fitter.
//
// Preferred size of a node: a LayoutElement's preferred values when set (>= 0), else a layout
// group's (padding + children + spacing), else a Text's measured size, else an Image sprite's
// native size, else 0. Layout groups place their ACTIVE children (a LayoutElement with
// ignore_layout is skipped) from the top-left (vertical) or left (horizontal), setting their
// anchors to the top-left corner; child_control_* sets the children's sizes to their preferred
// size (stretched by force_expand to fill the group); child_alignment places the block.
// ContentSizeFitter sets its own size to the preferred size per axis.
//
// The pass runs over every live layout component, parents before children; run it with
// run_layout() or register a LayoutSystem for the animate phase (after the tween system).
#include <cstdint>

#include "engine/core/frame_system.hpp"
#include "engine/ui/geometry.hpp"
#include "engine/ui/text.hpp"

namespace engine {

class Engine;

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutElement : public Component {
 public:
  bool ignore_layout = false;
  float preferred_width = -1.0f;   // < 0 = not set
  float preferred_height = -1.0f;
  float flexible_width = -1.0f;    // > 0 = takes a share of leftover space
  float flexible_height = -1.0f;
};

class LayoutGroup : public Component {
 public:
  Padding padding;
  float spacing = 0.0f;
  TextAnchor child_alignment = TextAnchor::UpperLeft;
  bool child_control_width = false;
  bool child_control_height = false;
  bool child_force_expand_width = false;
  bool child_force_expand_height = false;

  virtual bool vertical() const = 0;
  Vec2 preferred_size() const;
  // Places the children now (called by the pass).
  void arrange();
};

class HorizontalLayoutGroup : public LayoutGroup {
 public:
  bool vertical() const override { return false; }
};

class VerticalLayoutGroup : public LayoutGroup {
 public:
  bool vertical() const override { return true; }
};

class ContentSizeFitter : public Component {
 public:
  enum class FitMode : std::uint8_t { Unconstrained, PreferredSize };
  FitMode horizontal_fit = FitMode::Unconstrained;
  FitMode vertical_fit = FitMode::Unconstrained;
  void fit();
};

Vec2 preferred_size_of(const Node& node);

// One layout pass over the engine's scenes.
void run_layout(Engine& engine);
// One layout pass over a subtree.
void run_layout(Node& root);

class LayoutSystem final : public FrameSystem {
 public:
  explicit LayoutSystem(Engine& engine) : engine_(engine) {}
  void run_phase(Phase, float) override { run_layout(engine_); }

 private:
  Engine& engine_;
};

}  // namespace engine

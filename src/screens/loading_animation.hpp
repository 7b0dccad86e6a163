#pragma once
// A small waiting animation of text elements: while shown, at once and then every second, each
// element in turn bobs up 20 units and back (0.5 s each way) and its text dips to 0.8 opacity and
// back, each a little later than the one before (0.1 s and 0.15 s per element, counted across
// rounds). Hiding the element stops the rounds.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"

namespace engine {
class Text;
}

namespace cadenza {

class LoadingAnimation : public engine::Component {
 public:
  std::vector<engine::Text*> objs;
  static constexpr float kRound_sec = 1.0f;
  int animated() const { return n_; }  // elements animated so far, across rounds

 protected:
  void on_enable() override;

 private:
  engine::Routine Rounds();
  void Round();
  int n_ = 0;
};

}  // namespace cadenza

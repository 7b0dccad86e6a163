#pragma once
// A page over the whole hall (the player center, the language page): Open shows it on top of
// everything, fading in, and Close hides it again. Open pages stack; Top() is the one opened
// last, which a back control or Esc closes. Main thread only.
#include <vector>

#include "engine/core/component.hpp"

namespace cadenza {

class HallSubPage : public engine::Component {
 public:
  static constexpr float kFade_sec = 0.2f;

  void Open();
  void Close();
  bool IsOpen() const;
  // The page opened last and still open, or null.
  static HallSubPage* Top();

 protected:
  void on_destroy() override;

 private:
  static inline std::vector<HallSubPage*> open_;
};

}  // namespace cadenza

/*
 * Shows and hides the review prompt, reports its three actions as events and hands control back to
 * the results screen on closing.
 */
#include "src/results/rating_popup.hpp"

#include "engine/core/node.hpp"
#include "engine/core/routine.hpp"
#include "engine/ui/image.hpp"
#include "src/gameplay/play_services.hpp"
#include "src/results/settlement.hpp"

namespace cadenza {

void RatingPopup::SetValue(int idx) {
  // An idx of -1 turns every star off, and 4 or more turns all five on.
  for (int i = 0; i < static_cast<int>(StarBtnList.size()); ++i)
    if (StarBtnList[static_cast<std::size_t>(i)]) StarBtnList[static_cast<std::size_t>(i)]->sprite = i <= idx ? OnSprite : OffSprite;
}

void RatingPopup::OpenPopUp() {
  PlayServices::DotEvent("rating", "action", "view_show");
  if (Popup) Popup->set_active(true);
}

void RatingPopup::JumpToBtnClick() {
  PlayServices::DotEvent("rating", "action", "ok_click");
  // No store page is opened; the wait keeps the frame the press happened in unchanged.
  start_routine([]() -> engine::Routine { co_await engine::WaitFrame{}; }());
}

void RatingPopup::CloseBtnClick() {
  PlayServices::DotEvent("rating", "action", "close_click");
  if (Popup) Popup->set_active(false);
  // AfterCheckReview ignores repeat calls, so closing the prompt cannot pay the coins twice.
  if (Settlement::Instance) Settlement::Instance->AfterCheckReview();
}

}  // namespace cadenza

/*
 * Checks two ways of managing panels. UIManager finds panels among its node's children and opens
 * them by a name without the Panel suffix, while PanelManager builds a panel from each registered
 * template and keeps them in dictUI by name. Fades run on frame time, so the tests step the engine
 * before they read alpha or the active state.
 */
#include "engine/ui/canvas_group.hpp"
#include "shell_fixture.hpp"
#include "src/core/ui_manager.hpp"

using namespace cadenza;

namespace {
using PanelsTest = ShellFixture;
}

TEST_F(PanelsTest, UIManagerOpensPanelsByNameWithoutRegardToCase) {
  engine::Node& root = eng->scene().create("UI");
  engine::Node& hall = root.add_child("LoadHallPanel");
  engine::Node& err = root.add_child("NetErrPanel");
  // Both panels are already inactive when the manager is added, so the lookups below also show
  // that it finds inactive children.
  hall.set_active(false);
  err.set_active(false);
  UIManager& ui = root.add_component<UIManager>();
  EXPECT_EQ(UIManager::Instance(), &ui);
  ASSERT_NE(ui.loadHallPanel, nullptr);
  ASSERT_NE(ui.netErrPanel, nullptr);
  EXPECT_EQ(hall.get_component<FadePanel>(), ui.loadHallPanel) << "given a fading panel";

  ui.OpenPanel("something");
  EXPECT_FALSE(hall.active_self());
  EXPECT_FALSE(err.active_self());
  ui.OpenPanel("LoadHall");
  EXPECT_TRUE(hall.active_self());
  EXPECT_FALSE(err.active_self());
  eng->step();
  run_until(0.5);
  EXPECT_FLOAT_EQ(ui.loadHallPanel->Alpha(), 1.0f);
  ui.OpenPanel("NETERR");
  EXPECT_TRUE(err.active_self());

  ui.CloseOldPanel(ui.loadHallPanel);
  ui.CloseOldPanel(nullptr);
  EXPECT_TRUE(hall.active_self()) << "fades out first";
  // The target counts from the current time, since the clock already stands at 0.5 s and the
  // fade-out has only now begun.
  run_until(eng->time().time_sec + 0.5);
  EXPECT_FALSE(hall.active_self());
}

TEST_F(PanelsTest, PanelManagerCreatesOnePanelPerTemplate) {
  // The template list is static and the fixture does not clear it, so it is emptied here and again
  // at the end to keep the count of two exact.
  PanelManager::ClearTemplates();
  PanelManager::RegisterTemplate("RankPanel", [](engine::Node& n) { n.add_child("Title"); });
  PanelManager::RegisterTemplate("ShopPanel", [](engine::Node& n) { n.add_child("Buy"); });
  PanelManager* pm = PanelManager::Instance();
  pm->Init();
  ASSERT_EQ(pm->dictUI.size(), 2u);
  engine::Node* rank = pm->dictUI["RankPanel"].get();
  ASSERT_NE(rank, nullptr);
  EXPECT_EQ(rank->parent(), &pm->node());
  EXPECT_EQ(rank->name(), "RankPanel");
  EXPECT_NE(rank->find("Title"), nullptr);
  pm->Init();
  EXPECT_EQ(pm->node().child_count(), 2u) << "a second Init creates nothing";
  pm->ShowPanel("RankPanel");
  pm->CloseAllPanel();
  EXPECT_FALSE(rank->active_self());
  EXPECT_FALSE(pm->dictUI["ShopPanel"]->active_self());
  PanelManager::ClearTemplates();
}

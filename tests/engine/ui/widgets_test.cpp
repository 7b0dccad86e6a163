/*
 * Types into an InputField and taps a group of toggles, then compares the reported changes with
 * the expected lists. Text and key events are queued like pointer events and take effect in
 * eng.step(), where they are handled in order. A field hears text only while it has focus, so the
 * editing tests tap it first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/input_field.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/toggle.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

using namespace engine;
using uitest::UiFixture;

namespace {
// Outlives the engine: a field still focused at teardown reports its end of edit then.
struct FieldLogs {
  std::vector<std::string> changes, ends;
};

// The order of the bases matters: FieldLogs is built first and destroyed last, so the callbacks
// can still write to the lists while UiFixture takes the engine down.
struct Field : FieldLogs, UiFixture {
  InputField* field = nullptr;
  Text* shown = nullptr;
  Field() {
    Node& n = box(*canvas_node, "Name", {0, 0}, {600, 100});
    // Made without an image, so the tap lands on the field's own box.
    Node& t = box(n, "Text", {0, 0}, {600, 100}, false);
    shown = &t.add_component<Text>();
    field = &n.add_component<InputField>();
    field->text_component = shown;
    field->on_value_changed.add([this](const std::string& s) { changes.push_back(s); });
    field->on_end_edit.add([this](const std::string& s) { ends.push_back(s); });
  }
  void tap(Vec2 p) {
    down(0, p);
    up(0, p);
    eng.step();
  }
};
}  // namespace

TEST_F(Field, TapFocusesTypingEditsReturnEnds) {
  input.events().text_input("ignored");  // not focused yet
  eng.step();
  EXPECT_TRUE(changes.empty());
  tap({10, 10});
  ASSERT_TRUE(field->is_focused());
  // The whole string is one change, not one per character. Backspace then removes the single code
  // point ë, although it takes two bytes, and leaves "Zo".
  input.events().text_input("Zoë");
  input.events().key_down("Backspace");
  input.events().text_input("e!");
  input.events().key_down("Return");
  // Queued in the same frame as Return but behind it, so the field has already lost focus and the
  // text is dropped.
  input.events().text_input("late");
  eng.step();
  EXPECT_EQ(changes, (std::vector<std::string>{"Zoë", "Zo", "Zoe!"}));
  EXPECT_EQ(ends, (std::vector<std::string>{"Zoe!"}));
  EXPECT_EQ(shown->text, "Zoe!");
  EXPECT_FALSE(field->is_focused());
}

TEST_F(Field, CharacterLimitCountsCodePointsAndNeverSplitsOne) {
  field->character_limit = 3;
  tap({10, 10});
  input.events().text_input("中文名字");
  eng.step();
  // The input has four characters of three bytes each. The first three are kept and the rest is
  // cut, so the text is not refused as a whole.
  EXPECT_EQ(field->text(), "中文名");
  input.events().text_input("x");  // full: nothing changes, nothing is reported
  eng.step();
  EXPECT_EQ(changes, (std::vector<std::string>{"中文名"}));
  // The last two bytes begin a three-byte character. They go even though the string is shorter
  // than the limit.
  EXPECT_EQ(utf8_truncate("ab\xE4\xB8", 5), "ab") << "a cut-off sequence is dropped";
}

TEST_F(Field, TapElsewhereEndsTheEditOnce) {
  tap({10, 10});
  input.events().text_input("hi");
  eng.step();
  // The field covers 600 x 100 units, so both points miss it. The first tap ends the edit, and the
  // second finds nothing focused and reports nothing.
  tap({900, 900});
  tap({950, 950});
  EXPECT_EQ(ends, (std::vector<std::string>{"hi"}));
  EXPECT_EQ(input.focus(), nullptr);
}

TEST_F(UiFixture, ToggleGroupKeepsOneOn) {
  Node& g = box(*canvas_node, "group", {0, 0}, {10, 10}, false);
  auto& group = g.add_component<ToggleGroup>();
  std::vector<std::string> log;
  Toggle* t[3];
  for (int i = 0; i < 3; ++i) {
    Node& n = box(g, "t", {static_cast<float>(i) * 200, 0}, {100, 100});
    t[i] = &n.add_component<Toggle>();
    t[i]->set_group(&group);
    // The index is captured by copy, because the loop variable is gone when the toggle reports.
    t[i]->on_value_changed.add([&log, i](bool on) { log.push_back(std::to_string(i) + (on ? "+" : "-")); });
  }
  t[0]->set_is_on(true);
  // The toggles start at x 0, 200 and 400, so 250 falls inside the second one.
  down(0, {250, 50});  // tap toggle 1
  up(0, {250, 50});
  eng.step();
  EXPECT_TRUE(t[1]->is_on());
  EXPECT_FALSE(t[0]->is_on());
  down(0, {250, 50});  // tapping the one that is on keeps it on
  up(0, {250, 50});
  eng.step();
  EXPECT_TRUE(t[1]->is_on());
  // The old toggle reports off before the new one reports on. The second tap adds no entry,
  // because the state did not change.
  EXPECT_EQ(log, (std::vector<std::string>{"0+", "0-", "1+"}));
  EXPECT_EQ(group.active_toggle(), t[1]);
}

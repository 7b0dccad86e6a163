#include "src/localisation/set_text_str.hpp"

#include <spdlog/spdlog.h>

#include <utility>

#include "src/localisation/language_manager.hpp"

namespace cadenza {

namespace {
// The node that holds `text` among `near` and its descendants (texts are set by the screen
// builder, normally on this node or a child).
engine::Node* OwnerOf(engine::Node& near, const engine::Text* text) {
  if (!text) return nullptr;
  for (std::size_t i = 0; i < near.component_count(); ++i)
    if (&near.component(i) == text) return &near;
  for (std::size_t i = 0; i < near.child_count(); ++i)
    if (auto* n = OwnerOf(*near.child(i), text)) return n;
  return nullptr;
}
}  // namespace

LanguageManager* SetTextStr::Manager() const { return manager ? manager : LanguageManager::Current(); }

void SetTextStr::awake() {
  if (!m_Content) m_Content = node().get_component<engine::Text>();
  auto* mgr = Manager();
  if (!mgr) {
    // Screens built without the game's services (tools, tests) show their keys.
    static bool told = false;
    if (!std::exchange(told, true)) spdlog::warn("SetTextStr {}: no language manager; texts show their keys", Key);
    GetValueToKey();
    return;
  }
  std::weak_ptr<bool> life = life_;
  mgr->Add(this, [this, life] {
    if (!life.expired()) GetValueToKey();
  }, life_);
  GetValueToKey();
}

bool SetTextStr::Alive(const engine::NodeRef& node, const engine::Text* text) {
  engine::Node* n = node.get();
  if (!n || !text) return false;
  for (std::size_t i = 0; i < n->component_count(); ++i)
    if (&n->component(i) == text) return true;
  return false;
}

void SetTextStr::GetValueToKey() {
  auto* mgr = Manager();
  // Without a manager the key itself shows, as it does for a key the table lacks.
  const std::string value = (mgr ? mgr->GetValueToKey(Key) : Key) + Suffix;
  // Find where the texts live the first time (they may sit on a child), then keep weak refs so a
  // text destroyed with its node is never written.
  if (m_Content && !contentNode_)
    if (auto* n = OwnerOf(node(), m_Content)) contentNode_ = n->ref();
  if (m_Content_3D && !content3DNode_)
    if (auto* n = OwnerOf(node(), m_Content_3D)) content3DNode_ = n->ref();
  if (Alive(contentNode_, m_Content)) m_Content->text = value;
  if (Alive(content3DNode_, m_Content_3D)) m_Content_3D->text = value;
}

SetTextStr& SetTextStr::Bind(engine::Text& text, const std::string& key, const std::string& suffix) {
  auto* bound = text.node().get_component<SetTextStr>();
  if (!bound) bound = &text.node().add_component<SetTextStr>();
  bound->m_Content = &text;
  bound->Suffix = suffix;
  bound->SettingKey(key);
  return *bound;
}

void SetTextStr::SettingKey(const std::string& varKey) {
  Key = varKey;
  GetValueToKey();
}

}  // namespace cadenza

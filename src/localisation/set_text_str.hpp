#pragma once
// Binds a text element to a language key: when it wakes it registers with the language manager,
// and every language change rewrites its text. Main thread only.
#include <memory>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/node.hpp"
#include "engine/ui/text.hpp"

namespace cadenza {

class LanguageManager;

class SetTextStr : public engine::Component {
 public:
  std::string Key;
  // Written after the looked-up text (a number the label shows beside its words), or nothing.
  std::string Suffix;
  // Where the text goes: the plain text (the node's own Text unless set) and an optional second
  // text (the rich-text element of the same label). Either may be absent.
  engine::Text* m_Content = nullptr;
  engine::Text* m_Content_3D = nullptr;
  // The manager to use; LanguageManager::Current() when null.
  LanguageManager* manager = nullptr;

  // Binds `text` to `key`: a SetTextStr on the text's node, its text looked up at once (or when
  // the node first wakes).
  static SetTextStr& Bind(engine::Text& text, const std::string& key, const std::string& suffix = {});

  // Rewrites both texts from the key.
  void GetValueToKey();
  void SettingKey(const std::string& varKey);
  const std::string& GetKey() const { return Key; }

 protected:
  void awake() override;

 private:
  LanguageManager* Manager() const;
  static bool Alive(const engine::NodeRef& node, const engine::Text* text);

  engine::NodeRef contentNode_, content3DNode_;
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
};

}  // namespace cadenza

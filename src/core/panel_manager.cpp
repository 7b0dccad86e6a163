/*
 * Keeps one process-wide map of panel builders and turns each into a child node when Init runs. A
 * template registered after Init is built only by the next Init.
 */
#include "src/core/panel_manager.hpp"

namespace cadenza {

namespace {
std::map<std::string, PanelManager::Template>& templates() {
  static std::map<std::string, PanelManager::Template> t;
  return t;
}
}  // namespace

void PanelManager::RegisterTemplate(const std::string& name, Template build) { templates()[name] = std::move(build); }
void PanelManager::ClearTemplates() { templates().clear(); }
std::size_t PanelManager::TemplateCount() { return templates().size(); }

void PanelManager::Init() {
  for (auto& [name, build] : templates()) {
    // An entry whose ref tests empty does not count as created, so its panel is built again.
    if (auto it = dictUI.find(name); it != dictUI.end() && it->second) continue;
    engine::Node& panel = node().add_child(name);
    if (build) build(panel);
    dictUI[name] = panel.ref();
  }
}

void PanelManager::CloseAllPanel() {
  for (auto& [name, ref] : dictUI)
    if (engine::Node* n = ref.get()) n->set_active(false);
}

void PanelManager::ShowPanel(std::string_view) {}
void PanelManager::ClosePanel(std::string_view) {}

}  // namespace cadenza

#pragma once
// Full-screen panels made from the templates of the built-in folder "UIPanel". A template is a
// function that builds a panel under the node it is given, registered by name by the screen
// code that owns it. Main thread only.
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/node.hpp"
#include "src/core/singletons.hpp"

namespace cadenza {

class PanelManager : public SceneSingleton<PanelManager> {
 public:
  static constexpr std::string_view kTemplateFolder = "UIPanel";
  using Template = std::function<void(engine::Node& panel)>;
  // Adds (or replaces) template `name` in the "UIPanel" folder.
  static void RegisterTemplate(const std::string& name, Template build);
  static void ClearTemplates();
  static std::size_t TemplateCount();

  // Creates one child per template, named like it, and records it; a name already created is
  // skipped, so a second Init changes nothing.
  void Init();
  void CloseAllPanel();
  // Kept for callers; they change nothing.
  void ShowPanel(std::string_view name);
  void ClosePanel(std::string_view name);

  std::map<std::string, engine::NodeRef, std::less<>> dictUI;
};

}  // namespace cadenza

#pragma once
// Recycles nodes (tiles, hit effects, list rows) by name: callers take from the pool first and
// create only when it returns nothing. Main thread only.
#include <deque>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/node.hpp"
#include "src/shell/singletons.hpp"

namespace cadenza {

// Marker on every node that has passed through the pool; true while parked.
class ObjPoolCheck : public engine::Component {
 public:
  bool isPut = false;
  bool IsPut() const { return isPut; }
  void SetIsPut(bool put) { isPut = put; }
};

class ObjectPool : public SceneSingleton<ObjectPool> {
 public:
  // Parks a node under its own name and deactivates it; a node already parked is left alone.
  // The node is not moved: move it under this pool's node first if it must outlive its scene.
  void PutInPool(engine::Node& obj);
  // The oldest parked node of that name, unmarked and still inactive; null when the list is
  // empty or the oldest entry is gone (destroyed with its scene) or no longer parked; such an
  // entry is dropped, so the next call sees the next one.
  engine::Node* GetInPool(std::string_view name);
  // Destroys every parked node of that name.
  void DeleteInPool(std::string_view name);
  // Empties every list, then destroys every child of the pool's own node, last child first.
  void ClearPool();

  std::size_t ParkedCount(std::string_view name) const;

  std::map<std::string, std::deque<engine::NodeRef>, std::less<>> pool;
};

}  // namespace cadenza

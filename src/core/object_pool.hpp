#pragma once
// Recycles nodes (tiles, hit effects, list rows) by name: callers take from the pool first and
// create only when it returns nothing. Main thread only.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/node.hpp"
#include "src/core/singletons.hpp"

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

  // A first-in first-out list that reuses its storage: a pool cycled during play (tiles taken
  // and parked every frame) allocates nothing once it has held its largest count.
  class ParkedList {
   public:
    void push_back(engine::NodeRef ref) {
      if (items_.size() == items_.capacity() && head_ > 0) compact();
      items_.push_back(std::move(ref));
    }
    const engine::NodeRef& front() const { return items_[head_]; }
    void pop_front() {
      items_[head_] = engine::NodeRef{};
      if (++head_ == items_.size()) items_.clear(), head_ = 0;
    }
    bool empty() const { return head_ == items_.size(); }
    std::size_t size() const { return items_.size() - head_; }
    void clear() { items_.clear(), head_ = 0; }
    auto begin() { return items_.begin() + static_cast<std::ptrdiff_t>(head_); }
    auto end() { return items_.end(); }

   private:
    void compact() {
      items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
      head_ = 0;
    }
    std::vector<engine::NodeRef> items_;
    std::size_t head_ = 0;
  };

  std::map<std::string, ParkedList, std::less<>> pool;
};

}  // namespace cadenza

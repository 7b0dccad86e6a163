#pragma once
// The game's event bus: listeners by event, each with a key for removal; the argument is carried
// as std::any. Main thread only; a listener may add or remove listeners while it runs.
#include <any>
#include <functional>
#include <map>
#include <vector>

#include "src/core/singletons.hpp"

namespace cadenza {

enum class EventEnum : int {
  Timer_Create = 5,
  Timer_Destroy = 6,
};

class EventCenter {
 public:
  using Listener = std::function<void(const std::any& arg)>;
  static EventCenter& Instance() { return Singleton<EventCenter>::Instance(); }

  void AddListener(EventEnum e, const void* key, Listener listener);
  void RemoveListener(EventEnum e, const void* key);
  bool HasListener(EventEnum e, const void* key) const;
  void Dispatch(EventEnum e, const std::any& arg = {});
  void Clear() { listeners_.clear(); }

 private:
  struct Entry {
    const void* key;
    Listener listener;
  };
  std::map<EventEnum, std::vector<Entry>> listeners_;
};

}  // namespace cadenza

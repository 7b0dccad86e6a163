/*
 * Keeps a list of keyed listeners for each event and calls them in the order they were added.
 */
#include "src/core/event_center.hpp"

#include <algorithm>

namespace cadenza {

void EventCenter::AddListener(EventEnum e, const void* key, Listener listener) {
  listeners_[e].push_back({key, std::move(listener)});
}

// Removes all entries with this key for the event, so adding twice needs only one removal.
void EventCenter::RemoveListener(EventEnum e, const void* key) {
  auto it = listeners_.find(e);
  if (it == listeners_.end()) return;
  std::erase_if(it->second, [key](const Entry& x) { return x.key == key; });
}

bool EventCenter::HasListener(EventEnum e, const void* key) const {
  auto it = listeners_.find(e);
  return it != listeners_.end() &&
         std::any_of(it->second.begin(), it->second.end(), [key](const Entry& x) { return x.key == key; });
}

void EventCenter::Dispatch(EventEnum e, const std::any& arg) {
  auto it = listeners_.find(e);
  if (it == listeners_.end()) return;
  // A copy, so listeners may change the list while they run.
  std::vector<Entry> now = it->second;
  // A listener removed by an earlier one is still called in this dispatch, and one just added
  // waits for the next.
  for (auto& entry : now) entry.listener(arg);
}

}  // namespace cadenza

#pragma once
// The play screen's analytics events, recorded in order for tests to ask about.
#include <string>
#include <vector>

#include "src/gameplay/play_services.hpp"

namespace cadenza::test {

struct RecordedEvents {
  struct Event {
    std::string name;
    std::vector<std::string> kv;  // alternating keys and values
  };
  std::vector<Event> events;

  // Routes PlayServices::hooks.dotEvent here (until the services are reset).
  void Record() {
    PlayServices::hooks.dotEvent = [this](const std::string& e, const std::vector<std::string>& kv) {
      events.push_back({e, kv});
    };
  }
  // An event `name` carrying the pair (k, v).
  bool Saw(const std::string& name, const std::string& k, const std::string& v) const {
    for (const Event& e : events) {
      if (e.name != name) continue;
      for (std::size_t i = 0; i + 1 < e.kv.size(); i += 2)
        if (e.kv[i] == k && e.kv[i + 1] == v) return true;
    }
    return false;
  }
};

}  // namespace cadenza::test

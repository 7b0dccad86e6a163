#pragma once
// ProtocolFactory: makes billboard requests for the server at `uri`, the setting
// "billboard_base_url" (empty: no server, every request fails at once). Lives on a persistent
// node "ProtocolFactory", made on first use. Main thread.
#include <memory>
#include <string>

#include "engine/core/component.hpp"
#include "src/leaderboard/protocol.hpp"

namespace cadenza {

class ProtocolFactory : public engine::Component {
 public:
  // The factory on the running game's node (created with `uri` read from the setting); null
  // without an engine.
  static ProtocolFactory* Instance();

  std::string uri;

  // A request without a message: the code and a single 0x00 byte.
  std::shared_ptr<Protocol> Create(ProtocolEnum code) const;
  std::shared_ptr<Protocol> Create(ProtocolEnum code, const google::protobuf::Message& message) const;

 protected:
  void on_destroy() override;

 private:
  static inline ProtocolFactory* instance = nullptr;
};

}  // namespace cadenza

#pragma once
// A stand-in cloud archive for channels without one: key -> text records kept in memory and
// written to the plain preference store under one key, at most once per interval (seconds),
// announcing each write through ZorvaSdk's archive sync events. The game stores nothing here;
// it exists so that code written against a channel archive behaves the same everywhere.
#include <map>
#include <string>

#include "engine/core/component.hpp"

namespace cadenza {

class LocalHostCloudArchiveServer : public engine::Component {
 public:
  static constexpr const char* kPrefsKey = "ZORVA_SDK_KEY_LOCAL_HOST_CLOUD_ARCHIVE_SERVER_PLAYER_PREFS_KEY";

  // Starts syncing every `intervalSec` (values below 1 become 5) and loads what is stored.
  void StartServer(float intervalSec);
  float interval_sec() const { return interval_; }

  void Set(const std::string& key, const std::string& value);
  std::string Get(const std::string& key, const std::string& def = {}) const;
  // Writes now if anything changed; true when it wrote.
  bool Sync();

 protected:
  void update(float dt) override;
  void on_destroy() override { Sync(); }

 private:
  std::map<std::string, std::string> records_;
  float interval_ = 30.0f;
  float since_sync_ = 0.0f;
  bool running_ = false;
  bool dirty_ = false;
};

}  // namespace cadenza

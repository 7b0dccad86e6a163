/*
 * Keeps text records in memory and saves them as one JSON object in the preferences. Set only
 * marks a change; update() or a direct Sync() writes it, between a begin and an end event.
 */
#include "src/sdk/local_host_cloud_archive_server.hpp"

#include <spdlog/spdlog.h>

#include <nlohmann/json.hpp>

#include "engine/storage/storage.hpp"
#include "src/sdk/zorva_sdk.hpp"

namespace cadenza {

void LocalHostCloudArchiveServer::StartServer(float intervalSec) {
  // 0.5 becomes 5, while 1 stays 1.
  interval_ = intervalSec < 1.0f ? 5.0f : intervalSec;
  running_ = true;
  since_sync_ = 0.0f;
  std::string stored = engine::Storage::prefs().get_string(kPrefsKey, "");
  if (stored.empty()) return;
  nlohmann::json j = nlohmann::json::parse(stored, nullptr, false);
  if (!j.is_object()) {
    spdlog::warn("[LocalHostCloudArchiveServer] stored archive is not an object; starting empty");
    return;
  }
  // Assigned directly rather than through Set, so loading does not mark the archive dirty and
  // cause a needless write.
  for (auto& [k, v] : j.items())
    if (v.is_string()) records_[k] = v.get<std::string>();
}

void LocalHostCloudArchiveServer::Set(const std::string& key, const std::string& value) {
  auto it = records_.find(key);
  if (it != records_.end() && it->second == value) return;
  records_[key] = value;
  dirty_ = true;
}

std::string LocalHostCloudArchiveServer::Get(const std::string& key, const std::string& def) const {
  auto it = records_.find(key);
  return it == records_.end() ? def : it->second;
}

bool LocalHostCloudArchiveServer::Sync() {
  if (!dirty_) return false;
  ZorvaSdk::OnCloudArchiveSyncBeginEvent().invoke();
  nlohmann::json j(records_);
  engine::Storage::prefs().set_string(kPrefsKey, j.dump());
  // Cleared before the end event, so a Set made by one of its listeners counts as a new change for
  // the next sync.
  dirty_ = false;
  ZorvaSdk::OnCloudArchiveSyncEndEvent().invoke();
  return true;
}

void LocalHostCloudArchiveServer::update(float dt) {
  if (!running_) return;
  since_sync_ += dt;
  if (since_sync_ < interval_) return;
  since_sync_ = 0.0f;
  Sync();
}

}  // namespace cadenza

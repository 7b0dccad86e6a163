#pragma once
// Client of the object-store bucket that holds the leaderboard data files, on the store's XML
// API over the engine's web client. Every request is signed (cos_signer.hpp). All values come
// from settings: application id, secret id and key, credential lifetime, region, bucket, key
// prefix, and the endpoint (empty: https://<bucket>.cos.<region>.myqcloud.com). The secret key
// and the signatures are never logged. Main thread; needs a live engine::WebClient.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/core/task.hpp"

namespace engine {
class Settings;
}

namespace cadenza {

struct CosConfig {
  std::string appId;
  std::string secretId;
  std::string secretKey;
  std::int64_t credentialLifetimeSec = 6000;
  std::string region = "ap-guangzhou";
  std::string bucket;  // "<name>-<appId>"; the suffix is added when missing
  std::string keyPrefix = "Music_Quorbel/remote/rank20230316/";
  std::string endpoint;  // base URL; empty for the public endpoint of bucket and region

  // Settings keys cos_app_id, cos_secret_id, cos_secret_key, cos_credential_lifetime_sec,
  // cos_region, cos_bucket, cos_key_prefix, cos_endpoint; empty ones keep the defaults above.
  static CosConfig FromSettings(const engine::Settings& settings);
  std::string BucketName() const;
  std::string BaseUrl() const;
};

class MyTencentCloudTool {
 public:
  using Progress = std::function<void(std::int64_t completed, std::int64_t total)>;

  static MyTencentCloudTool& Instance();

  // The credentials from the caller, everything else from the current settings.
  MyTencentCloudTool& Init(const std::string& appId, const std::string& secretId, const std::string& secretKey);
  MyTencentCloudTool& Init(CosConfig config);
  bool IsInitialised() const { return initialised_; }
  const CosConfig& Config() const { return config_; }

  // Fetches the object keyPrefix + key into localPath/localName (written atomically). A missing
  // object or a network error is logged and leaves an earlier local copy as it was.
  engine::Task<engine::Unit> DownLoad(const std::string& key, const std::string& localPath,
                                      const std::string& localName, Progress onProgressCallback = {});
  // Uploads the local file `path` as keyPrefix + key; failures are logged as "错误：" + the error.
  engine::Task<engine::Unit> Upload(const std::string& path, const std::string& key, Progress onProgressCallback = {});

  // The Authorization value for a request signed now (Unix clock, injectable for tests).
  std::string Authorization(const std::string& method, const std::string& path,
                            const std::map<std::string, std::string>& params,
                            const std::map<std::string, std::string>& headers) const;
  void SetUnixClock(std::function<std::int64_t()> clock) { clock_ = std::move(clock); }

 private:
  std::string Host() const;
  std::string ObjectPath(const std::string& key) const;  // "/<prefix><key>", decoded

  CosConfig config_;
  bool initialised_ = false;
  std::function<std::int64_t()> clock_;
};

}  // namespace cadenza

/*
 * Moves single objects between local files and a bucket with signed GET and PUT requests. Init
 * must run first with a non-empty secret id and key; until then both transfers return an already
 * failed task without touching the network. A transfer builds the decoded object path, signs that
 * form, sends the percent-encoded form in the URL, and settles its task from the web client's
 * completion callback. Configuration is shared by all callers through one instance, so a later
 * Init changes what the next transfer uses.
 */
#include "src/platform_access/my_tencent_cloud_tool.hpp"

#include <ctime>
#include <filesystem>

#include <spdlog/spdlog.h>

#include "engine/net/web_client.hpp"
#include "engine/storage/atomic_file.hpp"
#include "engine/storage/settings.hpp"
#include "src/platform_access/cos_signer.hpp"

namespace cadenza {

namespace {

// The path percent-encoded for the wire, '/' kept.
std::string encode_path(const std::string& path) {
  // CosUrlEncode would turn "/" into "%2F", so each segment is encoded alone and the slashes are
  // put back: "/a b/c" becomes "/a%20b/c". The loop runs while start equals the size too, which
  // ends a path with a trailing slash on one empty segment.
  std::string out;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    out += CosUrlEncode(part);
    if (slash == std::string::npos) break;
    out += '/';
    start = slash + 1;
  }
  return out;
}

// An empty setting counts as unset, so the region and key prefix can't be configured to be empty.
std::string or_default(const engine::Settings& s, std::string_view key, const std::string& def) {
  std::string v = s.get_string(key);
  return v.empty() ? def : v;
}

}  // namespace

CosConfig CosConfig::FromSettings(const engine::Settings& s) {
  CosConfig c;
  c.appId = s.get_string("cos_app_id");
  c.secretId = s.get_string("cos_secret_id");
  c.secretKey = s.get_string("cos_secret_key");
  // The member initialiser doubles as the fallback, so the default lifetime is written in one
  // place.
  c.credentialLifetimeSec = s.get_int("cos_credential_lifetime_sec", c.credentialLifetimeSec);
  c.region = or_default(s, "cos_region", c.region);
  c.bucket = s.get_string("cos_bucket");
  c.keyPrefix = or_default(s, "cos_key_prefix", c.keyPrefix);
  c.endpoint = s.get_string("cos_endpoint");
  return c;
}

std::string CosConfig::BucketName() const {
  std::string suffix = "-" + appId;
  // With appId "125", both "music" and "music-125" give "music-125"; without an appId the bucket
  // is used as it stands.
  if (appId.empty() || (bucket.size() >= suffix.size() && bucket.ends_with(suffix))) return bucket;
  return bucket + suffix;
}

std::string CosConfig::BaseUrl() const {
  // Trailing slashes are dropped because ObjectPath starts with "/"; keeping them would put "//"
  // in the URL.
  std::string base = endpoint.empty() ? "https://" + BucketName() + ".cos." + region + ".myqcloud.com" : endpoint;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

MyTencentCloudTool& MyTencentCloudTool::Instance() {
  static MyTencentCloudTool instance;
  return instance;
}

MyTencentCloudTool& MyTencentCloudTool::Init(const std::string& appId, const std::string& secretId,
                                             const std::string& secretKey) {
  // The settings are read first and their credentials then overwritten, so region, bucket, prefix,
  // lifetime and endpoint still come from the settings.
  CosConfig c = CosConfig::FromSettings(engine::Settings::current());
  c.appId = appId;
  c.secretId = secretId;
  c.secretKey = secretKey;
  return Init(std::move(c));
}

MyTencentCloudTool& MyTencentCloudTool::Init(CosConfig config) {
  config_ = std::move(config);
  // Recomputed on every call, so a second Init with an empty id or key turns transfers off again.
  initialised_ = !config_.secretId.empty() && !config_.secretKey.empty();
  if (!initialised_)
    spdlog::warn("remote storage: credentials are not set; transfers are disabled");
  else
    spdlog::debug("remote storage: bucket {} at {}, prefix \"{}\", credential lifetime {} s", config_.BucketName(),
                  config_.BaseUrl(), config_.keyPrefix, config_.credentialLifetimeSec);
  return *this;
}

std::string MyTencentCloudTool::Host() const {
  std::string base = config_.BaseUrl();
  std::size_t scheme = base.find("://");
  std::string rest = scheme == std::string::npos ? base : base.substr(scheme + 3);
  return rest.substr(0, rest.find('/'));
}

std::string MyTencentCloudTool::ObjectPath(const std::string& key) const { return "/" + config_.keyPrefix + key; }

std::string MyTencentCloudTool::Authorization(const std::string& method, const std::string& path,
                                              const std::map<std::string, std::string>& params,
                                              const std::map<std::string, std::string>& headers) const {
  std::int64_t now = clock_ ? clock_() : static_cast<std::int64_t>(std::time(nullptr));
  // The signature's validity window starts now: at 1000 with a lifetime of 6000 it is "1000;7000".
  // A transfer signs just before sending, so the window isn't reused between requests.
  std::string keyTime = std::to_string(now) + ";" + std::to_string(now + config_.credentialLifetimeSec);
  return CosAuthorization(config_.secretId, config_.secretKey, keyTime, CosSignRequest{method, path, params, headers});
}

engine::Task<engine::Unit> MyTencentCloudTool::DownLoad(const std::string& key, const std::string& localPath,
                                                        const std::string& localName, Progress onProgressCallback) {
  if (!initialised_) {
    spdlog::error("remote storage: download of \"{}\" skipped, the client is not initialised", key);
    return engine::Task<engine::Unit>::failed(engine::Error{"remote storage not initialised", 0});
  }
  std::string path = ObjectPath(key);
  std::string url = config_.BaseUrl() + encode_path(path);
  // The signature covers the decoded path and the host header, while the URL carries the encoded
  // path.
  engine::HttpHeaders headers = {{"Authorization", Authorization("GET", path, {}, {{"host", Host()}})}};
  spdlog::debug("remote storage: GET {}", url);
  std::filesystem::path target = std::filesystem::path(localPath) / localName;
  engine::Promise<engine::Unit> out;
  engine::WebClient::get().get(url, std::move(headers)).on_done(
      [out, key, target, progress = std::move(onProgressCallback)](const engine::Result<engine::WebResponse>& r) {
        if (!r.ok()) {
          spdlog::error("remote storage: download of \"{}\" failed: {}", key, r.error().message);
          return out.reject(r.error());
        }
        std::string error;
        // The whole body is in memory before the file is written; a failed write rejects the task
        // with code 0 and the writer's message.
        if (!engine::write_file_atomic(target, r.value().body, &error)) {
          spdlog::error("remote storage: cannot save \"{}\" to {}: {}", key, target.string(), error);
          return out.reject(engine::Error{error, 0});
        }
        auto size = static_cast<std::int64_t>(r.value().body.size());
        // Progress is reported once, after the file is saved and before the task resolves, with
        // completed equal to total. A failed download reports none.
        if (progress) progress(size, size);
        spdlog::debug("remote storage: saved \"{}\" ({} bytes) to {}", key, size, target.string());
        out.resolve(engine::Unit{});
      });
  return out.task();
}

engine::Task<engine::Unit> MyTencentCloudTool::Upload(const std::string& path, const std::string& key,
                                                      Progress onProgressCallback) {
  // Failures found before sending take the same form as network ones: a log line and a failed
  // task, never an exception.
  auto fail_now = [](const std::string& text) {
    spdlog::error("错误：{}", text);
    return engine::Task<engine::Unit>::failed(engine::Error{text, 0});
  };
  if (!initialised_) return fail_now("remote storage not initialised");
  std::string body;
  // The file is read whole into memory, so its size bounds the memory an upload needs.
  if (!engine::read_file(path, body)) return fail_now("cannot read " + path);
  std::string objectPath = ObjectPath(key);
  std::string url = config_.BaseUrl() + encode_path(objectPath);
  const std::string contentType = "application/octet-stream";
  engine::WebRequest request{.method = "PUT", .url = url};
  // Content-Type is signed as well, so the value sent and the value signed must be identical; both
  // come from the one constant.
  request.headers = {{"Content-Type", contentType},
                     {"Authorization", Authorization("PUT", objectPath, {}, {{"content-type", contentType}, {"host", Host()}})}};
  // Taken before the body is moved into the request, since the log line and the progress call
  // still need it.
  auto size = static_cast<std::int64_t>(body.size());
  request.body = std::move(body);
  spdlog::debug("remote storage: PUT {} ({} bytes)", url, size);
  engine::Promise<engine::Unit> out;
  engine::WebClient::get().send(std::move(request)).on_done(
      [out, size, progress = std::move(onProgressCallback)](const engine::Result<engine::WebResponse>& r) {
        if (!r.ok()) {
          spdlog::error("错误：{}", r.error().message);
          return out.reject(r.error());
        }
        if (progress) progress(size, size);
        out.resolve(engine::Unit{});
      });
  return out.task();
}

}  // namespace cadenza

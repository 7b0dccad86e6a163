/*
 * Sends GET and POST requests through the engine's web client and turns the outcome into a call of
 * success or fail, either of which may be empty. Without a web client, fail runs before the call
 * returns; otherwise the outcome comes through on_done.
 */
#include "src/sdk/sdk_http_client.hpp"

#include <spdlog/spdlog.h>

#include "engine/core/node.hpp"

namespace cadenza {

namespace {
// A 404 with "Not Found" gives "HTTP 404: Not Found"; with code 0 the message stands alone.
std::string error_text(const engine::Error& e) {
  return e.code != 0 ? "HTTP " + std::to_string(e.code) + ": " + e.message : e.message;
}
bool client_ready(const std::function<void(const std::string&)>& fail) {
  if (engine::WebClient::exists()) return true;
  spdlog::error("[SdkHttpClient] no web client");
  if (fail) fail("no web client");
  return false;
}
}  // namespace

void SdkHttpClient::Get(const std::string& url, std::function<void(const HttpGetResult&)> success,
                        std::function<void(const std::string&)> fail, const engine::HttpHeaders& headers,
                        float timeOut) {
  if (!client_ready(fail)) return;
  // The callback may run after this node is destroyed; it then finds the reference empty and drops
  // the answer, calling neither success nor fail.
  engine::NodeRef self = node().ref();
  engine::WebClient::get().get(url, headers, timeOut).on_done(
      [self, success = std::move(success), fail = std::move(fail)](const engine::Result<engine::WebResponse>& r) {
        if (!self) return;  // the client went away with its engine
        if (!r.ok()) {
          if (fail) fail(error_text(r.error()));
          return;
        }
        HttpGetResult out{r.value().body, r.value().headers, r.value().status};
        if (success) success(out);
      });
}

void SdkHttpClient::Post(const std::string& url, const std::string& data,
                         std::function<void(const HttpPostResult&)> success,
                         std::function<void(const std::string&)> fail, const engine::HttpHeaders& headers,
                         float timeOut) {
  if (!client_ready(fail)) return;
  engine::NodeRef self = node().ref();
  engine::WebClient::get().post(url, data, headers, timeOut).on_done(
      [self, success = std::move(success), fail = std::move(fail)](const engine::Result<engine::WebResponse>& r) {
        if (!self) return;
        if (!r.ok()) {
          if (fail) fail(error_text(r.error()));
          return;
        }
        // Filled by position, so the order body, headers, status must match the fields of
        // HttpPostResult, whose last field is StateCode, not StatusCode.
        HttpPostResult out{r.value().body, r.value().headers, r.value().status};
        if (success) success(out);
      });
}

}  // namespace cadenza

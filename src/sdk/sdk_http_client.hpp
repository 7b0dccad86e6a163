#pragma once
// The SDK's HTTP client: one persistent node ("SdkHttpClient"), made on first use by the facade.
// Requests go through engine::WebClient; callbacks run on the main thread. A network error or an
// HTTP error status calls `fail` with the error text. Needs a live engine::WebClient.
#include <functional>
#include <string>

#include "engine/core/component.hpp"
#include "src/sdk/base_sdk.hpp"

namespace cadenza {

class SdkHttpClient : public engine::Component {
 public:
  void Get(const std::string& url, std::function<void(const HttpGetResult&)> success,
           std::function<void(const std::string&)> fail, const engine::HttpHeaders& headers, float timeOut);
  void Post(const std::string& url, const std::string& data, std::function<void(const HttpPostResult&)> success,
            std::function<void(const std::string&)> fail, const engine::HttpHeaders& headers, float timeOut);
};

}  // namespace cadenza

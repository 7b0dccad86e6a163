/*
 * Raises the publisher layer's events and keeps the login flag, splash count and last role record
 * that go with them. Login and logout change the flag before their listeners run, so a listener
 * asking IsLogined gets the new answer. Reset clears state and listeners together.
 */
#include "src/sdk/tarn_publisher.hpp"

#include <nlohmann/json.hpp>

#include "src/sdk/zorva_sdk.hpp"

namespace cadenza {

std::string TARNUserExtraData::ToJson() const {
  nlohmann::ordered_json j;
  j["dataType"] = dataType;
  j["roleID"] = roleID;
  j["roleName"] = roleName;
  j["roleLevel"] = roleLevel;
  j["serverID"] = serverID;
  j["serverName"] = serverName;
  j["moneyNum"] = moneyNum;
  j["vip"] = vip;
  j["roleGender"] = roleGender;
  j["professionID"] = professionID;
  j["professionName"] = professionName;
  j["power"] = power;
  j["partyID"] = partyID;
  j["partyName"] = partyName;
  // Invalid UTF-8 in a name becomes the replacement character; the default handler would throw.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

TarnPublisher& TarnPublisher::Instance() {
  static TarnPublisher p;
  return p;
}

void TarnPublisher::ReportInit(bool ok) { (ok ? OnInitSuccess : OnInitFailed).invoke(); }

void TarnPublisher::ReportLogin(bool ok) {
  // A failed login leaves the flag as it was; only ReportLogout and Reset clear it.
  if (ok) logined_ = true;
  (ok ? OnLoginSuccess : OnLoginFailed).invoke();
}

void TarnPublisher::ReportLogout() {
  logined_ = false;
  OnLogout.invoke();
}

void TarnPublisher::ReportSwitchAccount() { OnSwitchAccount.invoke(); }

void TarnPublisher::ShowSplash() {
  ++splashRequests_;
  ZorvaSdk::Log("[TarnSdk] ShowSplash");
}

void TarnPublisher::submitExtraData(const TARNUserExtraData& data) {
  extra_ = data;
  ZorvaSdk::Log("[TarnSdk] submitExtraData " + data.ToJson());
}

void TarnPublisher::Reset() {
  logined_ = false;
  splashRequests_ = 0;
  extra_.reset();
  for (auto* l : {&OnInitSuccess, &OnInitFailed, &OnLoginSuccess, &OnLoginFailed, &OnLogout, &OnSwitchAccount})
    l->clear();
}

}  // namespace cadenza

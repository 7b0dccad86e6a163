#pragma once
// The publisher layer behind TarnSdk, as far as login goes: the events its native SDK would
// raise (initialised, login, logout, account switched), whether someone is logged in, the splash
// request and the role record a game submits after login. TarnSdk reports its initialisation and
// login here; FirstIn listens. One process-wide instance. Main thread.
#include <optional>
#include <string>

#include "engine/ui/listeners.hpp"

namespace cadenza {

// The role record of the publisher's extra-data call.
struct TARNUserExtraData {
  int dataType = 0;
  std::string roleID;
  std::string roleName;
  std::string roleLevel;
  int serverID = 0;
  std::string serverName;
  int moneyNum = 0;
  std::string vip;
  int roleGender = 0;
  std::string professionID;
  std::string professionName;
  std::string power;
  std::string partyID;
  std::string partyName;

  std::string ToJson() const;
};

class TARNUserExtraDataBuilder {
 public:
  TARNUserExtraDataBuilder& setDataType(int v) { d_.dataType = v; return *this; }
  TARNUserExtraDataBuilder& setRoleID(std::string v) { d_.roleID = std::move(v); return *this; }
  TARNUserExtraDataBuilder& setRoleName(std::string v) { d_.roleName = std::move(v); return *this; }
  TARNUserExtraDataBuilder& setRoleLevel(std::string v) { d_.roleLevel = std::move(v); return *this; }
  TARNUserExtraDataBuilder& setServerID(int v) { d_.serverID = v; return *this; }
  TARNUserExtraDataBuilder& setServerName(std::string v) { d_.serverName = std::move(v); return *this; }
  TARNUserExtraDataBuilder& setMoneyNum(int v) { d_.moneyNum = v; return *this; }
  TARNUserExtraDataBuilder& setVip(std::string v) { d_.vip = std::move(v); return *this; }
  TARNUserExtraDataBuilder& setRoleGender(int v) { d_.roleGender = v; return *this; }
  TARNUserExtraDataBuilder& setProfessionID(std::string v) { d_.professionID = std::move(v); return *this; }
  TARNUserExtraDataBuilder& setProfessionName(std::string v) { d_.professionName = std::move(v); return *this; }
  TARNUserExtraDataBuilder& setPower(std::string v) { d_.power = std::move(v); return *this; }
  TARNUserExtraDataBuilder& setPartyID(std::string v) { d_.partyID = std::move(v); return *this; }
  TARNUserExtraDataBuilder& setPartyName(std::string v) { d_.partyName = std::move(v); return *this; }
  TARNUserExtraData build() const { return d_; }

 private:
  TARNUserExtraData d_;
};

class TarnPublisher {
 public:
  static TarnPublisher& Instance();

  // Events of the native layer.
  engine::Listeners<> OnInitSuccess;
  engine::Listeners<> OnInitFailed;
  engine::Listeners<> OnLoginSuccess;
  engine::Listeners<> OnLoginFailed;
  engine::Listeners<> OnLogout;
  engine::Listeners<> OnSwitchAccount;

  // What the channel reports (TarnSdk).
  void ReportInit(bool ok);
  void ReportLogin(bool ok);
  void ReportLogout();
  void ReportSwitchAccount();

  // The manager's side.
  bool IsLogined() const { return logined_; }
  // This build's splash is the start-up loading screen: the request is counted and logged.
  void ShowSplash();
  int splashRequests() const { return splashRequests_; }
  void submitExtraData(const TARNUserExtraData& data);
  const std::optional<TARNUserExtraData>& lastExtraData() const { return extra_; }

  // Forgets the login, the record and every listener (tests, a new engine).
  void Reset();

 private:
  bool logined_ = false;
  int splashRequests_ = 0;
  std::optional<TARNUserExtraData> extra_;
};

}  // namespace cadenza

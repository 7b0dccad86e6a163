/*
 * Ties the publisher's events to one object that survives scene loads. awake claims Instance,
 * registers the listeners and then asks for the splash if nobody is logged in; a successful login
 * leads to OnLoginSuccess, which submits the role record. on_destroy undoes the registration and
 * gives up Instance.
 */
#include "src/hall/first_in.hpp"

#include <spdlog/spdlog.h>

#include "engine/core/node.hpp"

namespace cadenza {

TARNUserExtraData FirstIn::RoleRecord() {
  return TARNUserExtraDataBuilder()
      .setDataType(2)
      .setRoleID("角色_ID")
      .setRoleName("角色名称")
      .setRoleLevel("1")
      .setServerID(12345)
      .setServerName("1大区")
      .setMoneyNum(100)
      .setVip("1")
      .setRoleGender(1)
      .setProfessionID("123")
      .setProfessionName("圣骑士")
      .setPower("123456789")
      .setPartyID("123")
      .setPartyName("宇宙无敌超级厉害帮")
      .build();
}

void FirstIn::awake() {
  if (Instance && Instance != this) {
    // The duplicate leaves before Register, so registered_ stays false and its on_destroy touches
    // neither the listeners nor the first object's Instance.
    node().destroy();
    return;
  }
  Instance = this;
  node().dont_destroy_on_load();
  // The listeners go on before ShowSplash, so an event raised during that call is not missed.
  Register();
  TarnPublisher& publisher = TarnPublisher::Instance();
  if (!publisher.IsLogined()) publisher.ShowSplash();
}

void FirstIn::Register() {
  TarnPublisher& p = TarnPublisher::Instance();
  ids_[0] = p.OnLoginSuccess.add([this] { OnLoginSuccess(); });
  ids_[1] = p.OnLoginFailed.add([] { spdlog::error("登录失败！"); });
  ids_[2] = p.OnLogout.add([] { spdlog::info("用户账号登出！"); });
  ids_[3] = p.OnInitSuccess.add([] { spdlog::info("初始化成功，登录游戏"); });
  ids_[4] = p.OnInitFailed.add([] { spdlog::info("SDK初始化失败！"); });
  ids_[5] = p.OnSwitchAccount.add([] {
    spdlog::error("切换账号成功！");
    spdlog::error("Account switching succeeded");
  });
  registered_ = true;
}

void FirstIn::OnLoginSuccess() {
  spdlog::info("登录成功,进入游戏...");
  TarnPublisher::Instance().submitExtraData(RoleRecord());
}

void FirstIn::on_destroy() {
  if (registered_) {
    // The publisher outlives this object: its events must not reach a destroyed one.
    TarnPublisher& p = TarnPublisher::Instance();
    // The order must match the indices used in Register, because ids_[i] is removed from lists[i].
    engine::Listeners<>* lists[] = {&p.OnLoginSuccess, &p.OnLoginFailed, &p.OnLogout,
                                    &p.OnInitSuccess,  &p.OnInitFailed,  &p.OnSwitchAccount};
    for (int i = 0; i < 6; ++i) lists[i]->remove(ids_[i]);
    registered_ = false;
  }
  if (Instance == this) Instance = nullptr;
}

}  // namespace cadenza

/*
 * Drives start-up login as a loop: InitSdk leads to DoLogin, and a failure of either leads to
 * Retry, which waits and begins again at InitSdk. A successful login sets IsLogin and schedules
 * nothing more. A channel may answer inside the call itself, so these steps can nest.
 */
#include "src/sdk/zorva_manager.hpp"

#include <spdlog/spdlog.h>

#include "engine/core/node.hpp"
#include "src/blocked_words/blocked_words_controller.hpp"
#include "src/sdk/zorva_sdk.hpp"

namespace cadenza {

void ZorvaManager::awake() {
  if (instance && instance != this) return;  // the first one serves
  instance = this;
  node().dont_destroy_on_load();
  InitSdk();
}

void ZorvaManager::on_destroy() {
  if (instance == this) instance = nullptr;
}

void ZorvaManager::InitSdk() {
  ZorvaSdk* sdk = ZorvaSdk::Instance();
  if (!sdk) return;
  ++attempts_;
  engine::NodeRef self = node().ref();
  // Callbacks may come later from a channel; the ref keeps a destroyed manager out of them.
  sdk->InitSdk(
      [this, self] {
        if (!self) return;
        spdlog::info("ZorvaSdk初始化成功");
        DoLogin();
      },
      [this, self] {
        if (!self) return;
        spdlog::info("ZorvaSdk初始化失败");
        Retry();
      });
}

void ZorvaManager::DoLogin() {
  ZorvaSdk* sdk = ZorvaSdk::Instance();
  if (!sdk) return;
  engine::NodeRef self = node().ref();
  sdk->Login(
      [this, self] {
        // A repeated success report is ignored.
        if (!self || IsLogin) return;
        spdlog::info("登录成功");
        BlockedWordsController::Instance();  // starts loading the blocked-word list
        IsLogin = true;
      },
      [this, self] {
        if (!self) return;
        spdlog::info("登录失败");
        Retry();
      });
}

void ZorvaManager::Retry() {
  spdlog::info("3秒后尝试重新初始化");
  // Stopping the earlier wait keeps two failure reports from starting two chains of attempts.
  if (retry_ != 0) node().stop_routine(retry_);
  retry_ = node().start_routine(WaitAndInit());
}

engine::Routine ZorvaManager::WaitAndInit() {
  co_await engine::WaitSeconds{kRetrySec};
  // Cleared first: if InitSdk fails at once, Retry would otherwise stop this routine while it is
  // still running.
  retry_ = 0;
  InitSdk();
}

}  // namespace cadenza

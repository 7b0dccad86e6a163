#pragma once
// The interface language: chosen at start-up from the player's stored choice or, on first start,
// from the device language; texts looked up by key in the language table; every registered text
// refreshed when the language is set. One instance for the run (the game manager's
// `languageManager`); the latest constructed one is also reachable as LanguageManager::Current()
// for components that wake before they could be handed it. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/secure_pref_store.hpp"
#include "src/localisation/enum_language_type.hpp"

namespace cadenza {

// What the manager asks of services that live elsewhere; an empty hook is skipped.
struct LanguageHooks {
  // The device language as an English name ("ChineseSimplified", "German"); default:
  // engine::Device::get().language_name().
  std::function<std::string()> DeviceLanguage;
  // Analytics user property (key, value).
  std::function<void(const std::string&, const std::string&)> SetUserProperty;
};

class LanguageManager {
 public:
  using Callback = std::function<void()>;

  // Runs the start-up selection. `secure` defaults to engine::Storage::secure().
  explicit LanguageManager(LanguageHooks hooks = {}, engine::SecurePrefStore* secure = nullptr);
  ~LanguageManager();
  LanguageManager(const LanguageManager&) = delete;
  LanguageManager& operator=(const LanguageManager&) = delete;

  // The latest live instance, or null.
  static LanguageManager* Current();

  std::string systemLanguage;
  std::string userLanguage;

  // Current language. Setting it (also when unchanged) calls every registered callback in order.
  EnumLanguageType LanguageType() const { return m_Language; }
  void SetLanguageType(EnumLanguageType type);
  void InitLan(EnumLanguageType type) { SetLanguageType(type); }

  // Registers `callback` under `owner` unless that owner is already registered. With `life`, the
  // callback is skipped (and dropped) once `life` has expired: a text that no longer exists.
  void Add(const void* owner, Callback callback);
  void Add(const void* owner, Callback callback, std::weak_ptr<const void> life);
  std::size_t CallbackCount() const { return CallBack.size(); }

  // Texts. A missing row or entry yields the key itself (the number's decimal text for ids);
  // a current language outside the enumeration yields "".
  std::string GetValueToKey(const std::string& Key) const;
  std::string GetValueToKey(int Key) const;

  // The stored choice ("userLanguage", default "NoSet").
  std::string GetUserLanguage();
  void SetUserLanguage(const std::string& languageName);
  EnumLanguageType GetUserLanguageType();
  std::string GetNowLuaguage() const;

  // Key helpers. TestingKeyLegal: "Text <name>" → Key = <name>, true when the name is made only of
  // ASCII letters, digits and '_'.
  static bool TestingKeyLegal(std::string& Key);
  static std::vector<std::string> RemovedNullString(const std::vector<std::optional<std::string>>& items);

  // The start-up mapping of a language name: "Chinese"/"ChineseSimplified" → Chinese, the other
  // member names → that member, anything else → English. Exact comparison.
  static EnumLanguageType MapLanguageName(std::string_view name);

 private:
  struct Entry {
    const void* owner;
    Callback callback;
    std::weak_ptr<const void> life;
    bool watched;  // life was given
  };
  void Init();
  void Register(const void* owner, Callback callback, std::weak_ptr<const void> life, bool watched);
  engine::SecurePrefStore& secure() const;

  LanguageHooks hooks_;
  engine::SecurePrefStore* secure_;
  std::vector<Entry> CallBack;
  EnumLanguageType m_Language = EnumLanguageType::English;
  int depth_ = 0;  // SetLanguageType calls in progress (a callback may set the language again)
};

}  // namespace cadenza

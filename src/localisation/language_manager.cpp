#include "src/localisation/language_manager.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "engine/device/device.hpp"
#include "engine/storage/storage.hpp"
#include "src/tables/table_helper.hpp"

namespace cadenza {

namespace {
constexpr std::string_view kUserLanguageKey = "userLanguage";
constexpr std::string_view kNoSet = "NoSet";
// Live instances, oldest first; Current() is the latest. (Out-of-order destruction never leaves
// Current() pointing at a dead one.)
std::vector<LanguageManager*>& Live() {
  static std::vector<LanguageManager*> live;
  return live;
}

using Ostrel::Excel2Json::Export::TableError;
using Ostrel::Excel2Json::Export::TableHelper;
using Ostrel::Excel2Json::Export::TableLanguage;

// The language table, or null when the tables cannot be built (logged by the table helper).
const Ostrel::Excel2Json::Export::TableListLanguage* LanguageTable() {
  try {
    return &TableHelper::AllTables().language;
  } catch (const TableError& e) {
    spdlog::error("语言表不可用: {}", e.what());
    return nullptr;
  }
}
}  // namespace

LanguageManager::LanguageManager(LanguageHooks hooks, engine::SecurePrefStore* secure)
    : hooks_(std::move(hooks)), secure_(secure) {
  Live().push_back(this);
  Init();
}

LanguageManager::~LanguageManager() { std::erase(Live(), this); }

LanguageManager* LanguageManager::Current() { return Live().empty() ? nullptr : Live().back(); }

engine::SecurePrefStore& LanguageManager::secure() const {
  return secure_ ? *secure_ : engine::Storage::secure();
}

void LanguageManager::Init() {
  systemLanguage = hooks_.DeviceLanguage ? hooks_.DeviceLanguage() : engine::Device::get().language_name();
  std::string name = GetUserLanguage();
  if (name == kNoSet) {
    name = systemLanguage;
    SetUserLanguage(name);
  }
  EnumLanguageType type = MapLanguageName(name);
  SetUserLanguage(std::string(LanguageTypeName(type)));
  SetLanguageType(type);
}

EnumLanguageType LanguageManager::MapLanguageName(std::string_view name) {
  if (name == "ChineseSimplified") return EnumLanguageType::Chinese;
  return LanguageTypeFromName(name).value_or(EnumLanguageType::English);
}

void LanguageManager::SetLanguageType(EnumLanguageType type) {
  m_Language = type;
  // A callback may register further texts (a row built while refreshing): they wait for the next
  // change, so iterate over the count at the start.
  std::size_t n = CallBack.size();
  ++depth_;
  for (std::size_t i = 0; i < n; ++i) {
    if (CallBack[i].watched && CallBack[i].life.expired()) continue;
    Callback cb = CallBack[i].callback;  // the entry may move if the list grows
    if (cb) cb();
  }
  if (--depth_ == 0) std::erase_if(CallBack, [](const Entry& e) { return e.watched && e.life.expired(); });
}

void LanguageManager::Add(const void* owner, Callback callback) { Register(owner, std::move(callback), {}, false); }

void LanguageManager::Add(const void* owner, Callback callback, std::weak_ptr<const void> life) {
  Register(owner, std::move(callback), std::move(life), true);
}

void LanguageManager::Register(const void* owner, Callback callback, std::weak_ptr<const void> life, bool watched) {
  // A dead text's address may be reused by a new text: that one registers afresh. Dead entries
  // are dropped after the next change (not here: a callback may register while the list runs).
  for (const auto& e : CallBack)
    if (e.owner == owner && !(e.watched && e.life.expired())) return;
  CallBack.push_back({owner, std::move(callback), std::move(life), watched});
}

std::string LanguageManager::GetValueToKey(const std::string& Key) const {
  if (!IsLanguageType(m_Language)) return {};
  const auto* table = LanguageTable();
  if (!table || !table->Has("name", Key)) return Key;
  const std::string& text = table->Get("name", Key).Text(m_Language);
  return text.empty() ? Key : text;
}

std::string LanguageManager::GetValueToKey(int Key) const {
  if (!IsLanguageType(m_Language)) return {};
  const auto* table = LanguageTable();
  if (!table || !table->Has("id", Key)) return std::to_string(Key);
  const std::string& text = table->Get("id", Key).Text(m_Language);
  return text.empty() ? std::to_string(Key) : text;
}

std::string LanguageManager::GetUserLanguage() {
  userLanguage = secure().get_string(kUserLanguageKey, kNoSet);
  return userLanguage;
}

void LanguageManager::SetUserLanguage(const std::string& languageName) {
  if (!secure().set_string(kUserLanguageKey, languageName)) spdlog::error("userLanguage 保存失败");
  userLanguage = languageName;
  if (hooks_.SetUserProperty) hooks_.SetUserProperty("language", languageName);
}

EnumLanguageType LanguageManager::GetUserLanguageType() { return MapLanguageName(GetUserLanguage()); }

std::string LanguageManager::GetNowLuaguage() const { return std::string(LanguageTypeName(m_Language)); }

bool LanguageManager::TestingKeyLegal(std::string& Key) {
  static constexpr std::string_view kBlank = " \t\n\r\f\v";
  auto first = Key.find_first_not_of(kBlank);
  if (first == std::string::npos) return false;
  std::string trimmed = Key.substr(first, Key.find_last_not_of(kBlank) - first + 1);
  // Split on each single blank, so two blanks in a row make an empty middle part.
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    auto pos = trimmed.find(' ', start);
    parts.push_back(trimmed.substr(start, pos - start));
    if (pos == std::string::npos) break;
    start = pos + 1;
  }
  if (parts.size() != 2 || parts[0] != "Text") return false;
  Key = parts[1];
  static constexpr std::string_view kLegal = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_";
  return std::all_of(Key.begin(), Key.end(), [](char c) { return kLegal.find(c) != std::string_view::npos; });
}

std::vector<std::string> LanguageManager::RemovedNullString(const std::vector<std::optional<std::string>>& items) {
  std::vector<std::string> out;
  for (const auto& s : items)
    if (s && !s->empty()) out.push_back(*s);
  return out;
}

}  // namespace cadenza

/*
 * Keeps a list of blocked words and masks them in a given text. Instance creates the component and
 * Init starts a fetch; the downloaded text, or the content pack's own list when there is no
 * address, no web client or an error, goes through InitWords, which fills Words. IsContainsWords
 * and BlockWords only read that list, so until it is filled they let text through unchanged.
 */
#include "src/blocked_words/blocked_words_controller.hpp"

#include <spdlog/spdlog.h>

#include <memory>
#include <optional>

#include "engine/assets/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/node.hpp"
#include "engine/net/web_client.hpp"
#include "engine/storage/settings.hpp"

namespace cadenza {

// Trailing slashes go so that callers can append "/name" directly: "host/a//" becomes "host/a".
std::string WebBaseUrl() {
  std::string base = engine::Settings::current().get_string("content_base_url", "");
  if (base.empty() && engine::Assets::exists()) base = engine::Assets::get().pack().web_base_url();
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

BlockedWordsController* BlockedWordsController::Instance() {
  if (instance) return instance;
  if (!engine::Engine::exists()) return nullptr;
  engine::Node& n = engine::Engine::get().persistent().create("BlockedWordsController");
  instance = &n.add_component<BlockedWordsController>();
  instance->Init();
  return instance;
}

void BlockedWordsController::ResetInstance() {
  instance = nullptr;
  IsInitOk = false;
  IsSettled = false;
}

void BlockedWordsController::on_destroy() {
  // After ResetInstance a newer component may be registered; the old one's destruction must not
  // clear that pointer.
  if (instance == this) instance = nullptr;
}

std::string BlockedWordsController::BlockURL() {
  std::string url = engine::Settings::current().get_string("block_words_url", "");
  if (!url.empty()) return url;
  std::string base = WebBaseUrl();
  return base.empty() ? std::string() : base + "/BlockWords.txt";
}

void BlockedWordsController::Init() { GetInfo(); }

void BlockedWordsController::GetInfo() {
  // Counted before the address test, so even a fall-back to the built-in list makes a pending
  // answer stale: answer 1 finds fetch_ at 2 and is dropped.
  ++fetch_;
  std::string url = BlockURL();
  if (url.empty() || !engine::WebClient::exists()) {
    spdlog::info("屏蔽词信息获取失败:{}", url.empty() ? "no address" : "no web client");
    spdlog::info("从本地获取屏蔽词");
    InstallBuiltIn();
    return;
  }
  // The answer arrives on the main thread between frames; a controller gone by then, or a fetch
  // superseded by Init(), ignores it.
  engine::NodeRef self = node().ref();
  unsigned long long fetch = fetch_;
  engine::WebClient::get().get(url, {}, kFetchTimeoutSec).on_done(
      [this, self, fetch, url](const engine::Result<engine::WebResponse>& r) {
        // self is tested first because reading fetch_ needs a live controller.
        if (!self || fetch != fetch_) return;
        if (r.ok()) {
          spdlog::info("屏蔽词信息获取成功，获取地址:{}", url);
          spdlog::info("屏蔽词信息:{}", r.value().body);
          InitWords(r.value().body);
        } else {
          spdlog::info("屏蔽词信息获取失败:{}", r.error().message);
          spdlog::info("从本地获取屏蔽词");
          InstallBuiltIn();
        }
        IsSettled = true;
      });
}

void BlockedWordsController::InstallBuiltIn() {
  std::optional<std::string> text;
  if (engine::Assets::exists()) text = engine::Assets::get().pack().load_resource("屏蔽词");
  if (!text) spdlog::error("built-in blocked-word list 屏蔽词 not found");
  InitWords(text.value_or(""));
  IsSettled = true;
}

void BlockedWordsController::InitWords(const std::string& words) {
  // Empty text keeps the present list and leaves IsInitOk alone; callers set IsSettled themselves.
  if (words.empty()) {
    spdlog::info("传入字符串为空");
    return;
  }
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    std::size_t lf = words.find('\n', start);
    pieces.push_back(words.substr(start, lf == std::string::npos ? std::string::npos : lf - start));
    if (lf == std::string::npos) break;
    start = lf + 1;
  }
  // The logged count includes empty pieces: "a\n\nb\n" gives 4 pieces but 2 entries.
  spdlog::info("屏蔽词长度:{}", pieces.size());
  Words.clear();
  for (auto& p : pieces)
    if (!p.empty()) Words.push_back(std::move(p));
  spdlog::info("屏蔽词初始化完成");
  IsInitOk = true;
}

bool BlockedWordsController::IsContainsWords(const std::string& word, std::string& containWords) const {
  containWords.clear();
  // List order decides which entry is reported, not position in the text. The comparison is
  // bytewise, so case matters.
  for (auto& w : Words) {
    if (w.empty()) continue;
    if (word.find(w) != std::string::npos) {
      containWords = w;
      return true;
    }
  }
  return false;
}

std::string BlockedWordsController::BlockWords(const std::string& word) const {
  std::string hit;
  if (!IsContainsWords(word, hit)) return word;
  // One '*' per character (code point) of the entry, not per byte.
  std::size_t chars = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped: "屏蔽" is 6 bytes but yields
  // "**".
  for (unsigned char c : hit)
    if ((c & 0xC0) != 0x80) ++chars;
  std::string mask(chars, '*');
  std::string out;
  std::size_t pos = 0;
  for (;;) {
    std::size_t at = word.find(hit, pos);
    if (at == std::string::npos) break;
    out.append(word, pos, at - pos);
    out += mask;
    // Continuing after the whole match keeps matches from overlapping: "aa" in "aaa" gives "**a".
    // The entry is never empty here, so the loop advances.
    pos = at + hit.size();
  }
  out.append(word, pos, std::string::npos);
  return out;
}

}  // namespace cadenza

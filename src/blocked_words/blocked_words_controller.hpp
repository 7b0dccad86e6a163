#pragma once
// BlockedWordsController: the list of blocked words masked in player names. Fetched once per run
// from the content server ("BlockWords.txt", setting "block_words_url"; empty: the content base
// address) with a 5-second limit, else the built-in resource "屏蔽词". Lives on a persistent node
// named "BlockedWordsController". Main thread.
//
// Entries are the pieces between line feeds, kept as they are (a carriage return stays part of
// its entry). Empty pieces (blank lines, the piece after a final line feed) are dropped: an empty
// entry occurs in every name and would otherwise block everything.
#include <string>
#include <vector>

#include "engine/core/component.hpp"

namespace cadenza {

class BlockedWordsController : public engine::Component {
 public:
  static constexpr float kFetchTimeoutSec = 5.0f;

  // Created on first use (with GetInfo started); null without an engine.
  static BlockedWordsController* Instance();
  static void ResetInstance();  // tests: forget the instance and IsInitOk

  // True once a list has been installed; never returns to false.
  static inline bool IsInitOk = false;
  // True once GetInfo has finished, whatever it found: start-up waits for IsInitOk or this, so an
  // empty download and an empty built-in list never hold it forever.
  static inline bool IsSettled = false;
  // The list's address: the setting "block_words_url", else <content base>/BlockWords.txt.
  static std::string BlockURL();

  std::vector<std::string> Words;

  void Init();                          // starts GetInfo again
  void InitWords(const std::string& words);
  bool IsContainsWords(const std::string& word, std::string& containWords) const;
  std::string BlockWords(const std::string& word) const;

 protected:
  void on_destroy() override;

 private:
  void GetInfo();
  void InstallBuiltIn();
  unsigned long long fetch_ = 0;  // the latest fetch; earlier answers are dropped
  static inline BlockedWordsController* instance = nullptr;
};

// The content base address: the setting "content_base_url", else the file:// URL of the content
// pack's web/ folder; no trailing slash. "" when neither is known.
std::string WebBaseUrl();

}  // namespace cadenza

#pragma once
// A map from K1 to a map from K2 to V.
#include <map>

namespace cadenza::Ostrel::Excel2Json::Export {

template <class K1, class K2, class V>
class MultiKeyDictionary {
 public:
  using Inner = std::map<K2, V, std::less<>>;
  // The inner map for k1, created empty when absent.
  Inner& operator[](const K1& k1) { return maps_[k1]; }
  const Inner* Find(const K1& k1) const {
    auto it = maps_.find(k1);
    return it == maps_.end() ? nullptr : &it->second;
  }
  bool ContainsKey(const K1& k1) const { return maps_.count(k1) != 0; }
  template <class Key2>
  bool ContainsKey(const K1& k1, const Key2& k2) const {
    const Inner* inner = Find(k1);
    return inner && inner->find(k2) != inner->end();
  }
  std::size_t Count() const { return maps_.size(); }

 private:
  std::map<K1, Inner, std::less<>> maps_;
};

}  // namespace cadenza::Ostrel::Excel2Json::Export

/*
 * Tests the encrypting layer that sits on top of the plain store. The fixture opens both over the
 * same database, so a test can write through the secure layer and then look at, copy or damage the
 * stored text through the plain one. Whatever is wrong with a stored value, the read must give the
 * caller's default, and values that fail their check must also leave a log line that does not
 * reveal them. The remaining tests cover where the secret comes from and how it ties data to one
 * installation.
 */
#include <fstream>
#include <iterator>

#include "engine/storage/pref_store.hpp"
#include "engine/storage/secure_pref_store.hpp"
#include "storage_fixture.hpp"

using engine::PrefStore;
using engine::SecurePrefStore;

namespace {

struct SecurePrefStoreTest : TempDir {
  // Declared before secure because members are destroyed in reverse order, and secure is built on
  // this store.
  std::unique_ptr<PrefStore> plain;
  std::unique_ptr<SecurePrefStore> secure;
  void SetUp() override {
    TempDir::SetUp();
    plain = PrefStore::open(dir / "prefs.db");
    secure = std::make_unique<SecurePrefStore>(*plain, engine::load_pref_secret(dir));
  }
  // Saves first, so that recent writes are in the database file itself and not only in its log;
  // otherwise a search for leaked text could pass without having seen them.
  std::string file_bytes() {
    plain->save();
    std::ifstream f(dir / "prefs.db", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  }
  // Reads the raw stored text past the secure layer, using the codec to find the name the key has
  // in the plain store.
  std::string stored(const std::string& key) { return plain->get_string(secure->codec().stored_key(key), ""); }
  // Puts any text under the key's stored name without encoding it, which is how the tests plant
  // damaged values.
  void restore(const std::string& key, const std::string& value) {
    plain->set_string(secure->codec().stored_key(key), value);
  }
};

}  // namespace

TEST_F(SecurePrefStoreTest, ValuesRoundTripWithDefaults) {
  EXPECT_EQ(secure->get_int("coinNum", 200), 200);
  EXPECT_EQ(secure->get_string("userName", "Player"), "Player");
  secure->set_int("coinNum", 1234);
  secure->set_int("negative", -5);
  secure->set_string("userName", "Ana Müller");
  secure->set_string("blank", "");
  EXPECT_EQ(secure->get_int("coinNum", 200), 1234);
  EXPECT_EQ(secure->get_int("negative", 0), -5);
  EXPECT_EQ(secure->get_string("userName", ""), "Ana Müller");
  // A blank string survives encoding and is not mistaken for a missing value.
  EXPECT_EQ(secure->get_string("blank", "x"), "");
  EXPECT_TRUE(secure->has_key("coinNum"));
  secure->delete_key("coinNum");
  EXPECT_FALSE(secure->has_key("coinNum"));
  EXPECT_EQ(secure->get_int("coinNum", 200), 200);
}

TEST_F(SecurePrefStoreTest, ReopenWithTheSameInstallationReadsValues) {
  secure->set_int("starNum", 77);
  // Closed in the reverse order of SetUp, the dependent layer first. The value must then come back
  // using only what is in the folder.
  secure.reset();
  plain.reset();
  auto p2 = PrefStore::open(dir / "prefs.db");
  SecurePrefStore s2(*p2, engine::load_pref_secret(dir));
  EXPECT_EQ(s2.get_int("starNum", 0), 77);
}

TEST_F(SecurePrefStoreTest, NeitherKeysNorValuesAppearInTheFile) {
  secure->set_string("rankingCountry", "Portugal-Lisboa");
  secure->set_int("play_num", 918273);
  std::string bytes = file_bytes();
  EXPECT_EQ(bytes.find("rankingCountry"), std::string::npos);
  EXPECT_EQ(bytes.find("Portugal-Lisboa"), std::string::npos);
  EXPECT_EQ(bytes.find("play_num"), std::string::npos);
  EXPECT_EQ(bytes.find("918273"), std::string::npos);
  // The same value written twice is stored differently (fresh IV each time).
  std::string first = stored("play_num");
  secure->set_int("play_num", 918273);
  EXPECT_NE(first, stored("play_num"));
}

TEST_F(SecurePrefStoreTest, WrongTypeReadsDefault) {
  secure->set_string("userLanguage", "English");
  secure->set_int("coinNum", 3);
  // The type is checked as well as the content: both values are intact, yet each reads as the
  // default through the other type's getter.
  EXPECT_EQ(secure->get_int("userLanguage", -1), -1);
  EXPECT_EQ(secure->get_string("coinNum", "d"), "d");
}

// Each way a stored value can be damaged reads as the default and is logged.
TEST_F(SecurePrefStoreTest, TamperedOrCorruptValuesReadDefaultAndLog) {
  secure->set_int("coinNum", 500);
  secure->set_int("starNum", 9);
  const std::string good = stored("coinNum");
  struct Case {
    const char* what;
    std::string value;
  };
  std::string flipped = good;
  // Index 10 lies beyond the three-character "c1:" prefix, so this changes encoded data. Choosing
  // between A and B guarantees a real change, whatever character was there.
  flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
  std::string flipped_tag = good;
  // Five characters from the end stays clear of the padding, which is at most two characters, and
  // of the last data character, which has its own case below.
  flipped_tag[good.size() - 5] = flipped_tag[good.size() - 5] == 'A' ? 'B' : 'A';
  // The last character before the padding also carries spare bits: a change there alone must
  // not slip through either.
  std::string spare_bits = good;
  std::size_t last = good.find_last_not_of('=');
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // Flips the lowest of the six bits the character stands for, for example A (0) to B (1). Before
  // padding that bit is not part of any decoded byte, so a lenient decoder would return the same
  // bytes.
  spare_bits[last] = alphabet[alphabet.find(spare_bits[last]) ^ 1];
  // The value of another key is intact in itself and must still fail, so a value is bound to its
  // key. The binary case passes its length, 6, because the string would otherwise end at the
  // embedded zero byte.
  const Case cases[] = {
      {"one cipher character changed", flipped},
      {"one tag character changed", flipped_tag},
      {"spare bits of the last character changed", spare_bits},
      {"truncated", good.substr(0, good.size() - 8)},
      {"plain number", "999999"},
      {"empty", ""},
      {"prefix only", "c1:"},
      {"not base64", "c1:@@@@****"},
      {"another key's value", stored("starNum")},
      {"binary junk", std::string("c1:\0\xff\xfe", 6)},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so the message found below belongs to this value and not to the one
    // before.
    log.str("");
    restore("coinNum", c.value);
    EXPECT_EQ(secure->get_int("coinNum", 200), 200) << c.what;
    EXPECT_NE(logged().find("failed its integrity check"), std::string::npos) << c.what;
    EXPECT_EQ(logged().find(good), std::string::npos) << "stored values are not logged";
  }
  // A value stored as a plain integer under the obfuscated key also gives the default.
  plain->set_int(secure->codec().stored_key("coinNum"), 12);
  EXPECT_EQ(secure->get_int("coinNum", 200), 200);
  restore("coinNum", good);
  EXPECT_EQ(secure->get_int("coinNum", 200), 500) << "the original value still decodes";
}

TEST_F(SecurePrefStoreTest, ValuesOfAnotherInstallationReadDefault) {
  secure->set_int("coinNum", 500);
  engine::PrefSecret other{};
  other[0] = 1;
  SecurePrefStore foreign(*plain, other);
  EXPECT_FALSE(foreign.has_key("coinNum")) << "key names depend on the secret";
  // Copies the encrypted text to the name the foreign store looks up. Without this the read would
  // give the default merely because the key is absent; now the value itself has to be refused.
  plain->set_string(foreign.codec().stored_key("coinNum"), stored("coinNum"));
  EXPECT_EQ(foreign.get_int("coinNum", 200), 200);
}

TEST_F(SecurePrefStoreTest, SecretFromSettingOrFile) {
  auto a = engine::load_pref_secret(dir);
  auto b = engine::load_pref_secret(dir);
  EXPECT_EQ(a, b) << "the key file is reused";
  // The key file must give no permissions at all to the group or to others.
  EXPECT_EQ(std::filesystem::status(dir / "prefs.key").permissions() &
                (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);
  // 64 hex digits make 32 bytes. The last two digits are "0f", so byte 31 is 0x0f, while byte 0
  // comes from "00".
  std::string hex(64, '0');
  hex[63] = 'f';
  auto s = engine::load_pref_secret(dir, hex);
  EXPECT_EQ(s[31], 0x0f);
  EXPECT_EQ(s[0], 0);
  // A malformed setting falls back to the file; a malformed file is kept aside and replaced.
  EXPECT_EQ(engine::load_pref_secret(dir, "xyz"), a);
  { std::ofstream(dir / "prefs.key") << "garbage"; }
  auto c = engine::load_pref_secret(dir);
  // A new secret was generated, since the damaged file no longer yields the old one. Reading it
  // again below gives c, so it was also saved.
  EXPECT_NE(c, a);
  EXPECT_TRUE(std::filesystem::exists(dir / "prefs.key.unreadable"));
  EXPECT_EQ(engine::load_pref_secret(dir), c);
  EXPECT_EQ(logged().find(hex), std::string::npos) << "secrets are not logged";
}

TEST_F(SecurePrefStoreTest, ManyKeysAtOnceCheckEveryValue) {
  secure->set_int("coinNum", 500);
  secure->set_int("starNum", 9);
  secure->set_string("userName", "Ana");
  secure->set_int("broken", 3);
  std::string damaged = stored("broken");
  damaged[10] = damaged[10] == 'A' ? 'B' : 'A';
  restore("broken", damaged);
  log.str("");
  // One bad entry must not affect its neighbours. The missing key, the string and the damaged
  // value each give -1, and coinNum is answered in both of its positions.
  EXPECT_EQ(secure->get_ints({"coinNum", "missing", "userName", "broken", "starNum", "coinNum"}, -1),
            (std::vector<int>{500, -1, -1, -1, 9, 500}));
  EXPECT_NE(logged().find("stored value of 'broken' failed its integrity check"), std::string::npos) << logged();
  const auto values = secure->get_many({"userName", "missing"});
  // Asserted before the optional is dereferenced on the next line.
  ASSERT_TRUE(values[0].has_value());
  EXPECT_EQ(values[0]->payload, "Ana");
  EXPECT_FALSE(values[1].has_value());
}

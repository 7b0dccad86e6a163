/*
 * Checks the request signing and the file transfers of the cloud storage tool against a second
 * computation. Signing is compared with digests from the openssl command line, and settings with
 * the bucket name and base address they should produce. The transfer tests run a local HTTP server
 * that recomputes each signature, answers 403 on a mismatch and keeps one object in memory. The
 * tool and the server read the same adjustable time, so a test can make credentials expire.
 * Transfers are tasks and finish only while the engine is pumped.
 */
#include "src/platform_access/my_tencent_cloud_tool.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/net/web_client.hpp"
#include "engine/storage/settings.hpp"
#include "src/platform_access/cos_signer.hpp"
#include "tests/support/http_server.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/pump.hpp"
#include "tests/support/temp_dir.hpp"

namespace cadenza {
namespace {

// A second computation path for the digests: the openssl command line.
std::string openssl_sha1(const std::string& data, const std::string& hmac_key = "") {
  // The data goes through a file because the signed texts contain line breaks, which would be
  // awkward on a command line.
  test::TempDir dir;
  auto file = dir.write("data", data);
  std::string cmd = "openssl dgst -sha1 " + (hmac_key.empty() ? "" : "-hmac '" + hmac_key + "' ") + file.string();
  FILE* p = ::popen(cmd.c_str(), "r");
  // Failures come back as plain text instead of a digest. They cannot equal a real signature, so
  // the comparing test fails and shows the reason.
  if (!p) return "popen failed";
  char buf[512] = {};
  std::string out = std::fgets(buf, sizeof buf, p) ? buf : "";
  ::pclose(p);
  // openssl prints a label, then "= ", then the hex digits. Searching from the right skips
  // whatever the label and file path contain.
  std::size_t eq = out.rfind("= ");
  if (eq == std::string::npos) return "bad openssl output: " + out;
  out = out.substr(eq + 2);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// Turns "a%2Fb" into "a/b". A percent sign without two characters after it is copied as it stands.
std::string percent_decode(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Splits at "&" and then at the first "=", so "q-ak=ID&q-sign-time=1;2" gives two entries, the
// second with the value "1;2". An item without "=" is stored with an empty value.
std::map<std::string, std::string> split_auth(const std::string& auth) {
  std::map<std::string, std::string> out;
  std::size_t start = 0;
  while (start < auth.size()) {
    std::size_t amp = auth.find('&', start);
    std::string item = auth.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
    std::size_t eq = item.find('=');
    out[item.substr(0, eq)] = eq == std::string::npos ? "" : item.substr(eq + 1);
    if (amp == std::string::npos) break;
    start = amp + 1;
  }
  return out;
}

constexpr const char* kSecretId = "AKIDtestTESTtest1234567890abcdefghij";  // 36 characters
constexpr const char* kSecretKey = "SKEYsecretSECRETsecret0123456789";      // 32 characters

TEST(CosSignature, MatchesAnIndependentComputation) {
  // Start and end of the validity window in Unix seconds, here 6000 seconds apart.
  const std::string keyTime = "1700000000;1700006000";
  // Header names are given in mixed case and in the wrong order on purpose. The signed text must
  // put content-type before host and encode "/" in a value as %2F, while the space in the path
  // stays as it is.
  CosSignRequest r{"PUT", "/Music_Quorbel/remote/rank20230316/billboard Data",
                   {{"versionId", "v 1"}},
                   {{"Host", "examplebucket-1250000000.cos.ap-guangzhou.myqcloud.com"},
                    {"Content-Type", "application/octet-stream"}}};
  // Written out by hand: names lower-cased and sorted, values percent-encoded.
  const std::string httpString =
      "put\n/Music_Quorbel/remote/rank20230316/billboard Data\nversionid=v%201\n"
      "content-type=application%2Foctet-stream&host=examplebucket-1250000000.cos.ap-guangzhou.myqcloud.com\n";
  EXPECT_EQ(CosHttpString(r), httpString);
  // The text to sign holds the algorithm, the time window and the digest of the request text, each
  // ended by a line break.
  const std::string stringToSign = "sha1\n" + keyTime + "\n" + openssl_sha1(httpString) + "\n";
  // The secret key does not sign the request directly. It first keys a digest of the time window,
  // and the 40 hex characters of that result are used as text to key the final signature.
  const std::string signKey = openssl_sha1(keyTime, kSecretKey);
  const std::string signature = openssl_sha1(stringToSign, signKey);
  // A digest has 40 hex characters, so an error text from the helper stops the test here with its
  // message.
  ASSERT_EQ(signature.size(), 40u) << signature;
  EXPECT_EQ(CosAuthorization(kSecretId, kSecretKey, keyTime, r),
            std::string("q-sign-algorithm=sha1&q-ak=") + kSecretId + "&q-sign-time=" + keyTime +
                "&q-key-time=" + keyTime + "&q-header-list=content-type;host&q-url-param-list=versionid" +
                "&q-signature=" + signature);
}

TEST(CosConfigTest, EverythingComesFromSettings) {
  engine::Settings s;
  s.set("cos_app_id", "1250000000");
  s.set("cos_secret_id", kSecretId);
  s.set("cos_secret_key", kSecretKey);
  s.set("cos_credential_lifetime_sec", "6000");
  s.set("cos_region", "ap-shanghai");
  s.set("cos_bucket", "rank");
  s.set("cos_key_prefix", "p/");
  CosConfig c = CosConfig::FromSettings(s);
  EXPECT_EQ(c.secretKey, kSecretKey);
  EXPECT_EQ(c.credentialLifetimeSec, 6000);
  // The bucket's full name is the short name, a dash and the app id.
  EXPECT_EQ(c.BucketName(), "rank-1250000000");
  EXPECT_EQ(c.BaseUrl(), "https://rank-1250000000.cos.ap-shanghai.myqcloud.com");
  // An explicit endpoint replaces the address built from bucket and region, and its trailing slash
  // is dropped so that a path can follow.
  s.set("cos_endpoint", "http://127.0.0.1:9/");
  EXPECT_EQ(CosConfig::FromSettings(s).BaseUrl(), "http://127.0.0.1:9");
  s.set("cos_bucket", "rank-1250000000");
  EXPECT_EQ(CosConfig::FromSettings(s).BucketName(), "rank-1250000000") << "the suffix is not doubled";
}

TEST(CosConfigTest, InitTakesCredentialsFromTheCallerAndTheRestFromSettings) {
  engine::Settings s;
  s.set("cos_region", "ap-beijing");
  s.set("cos_bucket", "boards");
  s.set("cos_credential_lifetime_sec", "6000");
  // This form of Init takes only the app id and the two secrets, so region, bucket and lifetime
  // have to be in the current settings before it is called.
  engine::Settings::set_current(s);
  MyTencentCloudTool tool;
  tool.Init("1250000001", kSecretId, kSecretKey);
  EXPECT_TRUE(tool.IsInitialised());
  EXPECT_EQ(tool.Config().BaseUrl(), "https://boards-1250000001.cos.ap-beijing.myqcloud.com");
  EXPECT_EQ(tool.Config().keyPrefix, "Music_Quorbel/remote/rank20230316/") << "an empty setting keeps the default";
  tool.SetUnixClock([] { return 1000; });
  // The window starts at the clock's 1000 and ends after the lifetime of 6000 seconds, giving
  // 1000;7000.
  EXPECT_NE(tool.Authorization("GET", "/x", {}, {{"host", "h"}}).find("q-key-time=1000;7000&"), std::string::npos);
}

// The bucket on the test server: checks every request's signature with its own computation and
// answers 403 when it does not match, like the service.
class CosServerTest : public ::testing::Test {
 protected:
  CosServerTest() {
    // Takes the signature apart, rebuilds the signed text from the request that really arrived,
    // and compares. The reason for a refusal goes to why, and the comma expressions set it and
    // return false in one statement.
    auto verify = [this](const test::HttpRequest& req, std::string* why) {
      auto auth = split_auth(req.header("authorization"));
      if (auth["q-sign-algorithm"] != "sha1" || auth["q-ak"] != kSecretId) return (*why = "bad ak"), false;
      const std::string keyTime = auth["q-key-time"];
      std::size_t semi = keyTime.find(';');
      // The server's time must lie inside the window, both ends included.
      if (semi == std::string::npos || std::stoll(keyTime.substr(0, semi)) > now ||
          std::stoll(keyTime.substr(semi + 1)) < now)
        return (*why = "key time does not cover now"), false;
      std::string headers;
      std::string list = auth["q-header-list"];
      // Walks the names in the signed header list, split at ";", and rebuilds "name=value" pairs
      // in that same order. Values come from the received headers, so a header changed after
      // signing would not match.
      for (std::size_t start = 0; start <= list.size();) {
        std::size_t semi2 = list.find(';', start);
        std::string name = list.substr(start, semi2 == std::string::npos ? std::string::npos : semi2 - start);
        if (!headers.empty()) headers += "&";
        // The encoder is the tool's own; its output is compared with handwritten text in the
        // CosSignature test.
        headers += name + "=" + CosUrlEncode(req.header(name));
        if (semi2 == std::string::npos) break;
        start = semi2 + 1;
      }
      std::string method = req.method == "PUT" ? "put" : req.method == "GET" ? "get" : "?";
      // The path is decoded first, since the signature covers the plain path. The empty line after
      // it stands for the query parameters, of which these requests have none.
      std::string httpString = method + "\n" + percent_decode(req.path) + "\n\n" + headers + "\n";
      std::string expected = openssl_sha1("sha1\n" + keyTime + "\n" + openssl_sha1(httpString) + "\n",
                                          openssl_sha1(keyTime, kSecretKey));
      if (expected != auth["q-signature"]) return (*why = "signature mismatch"), false;
      // A signature that matches is still refused if the host header was left out of the signed
      // list.
      if (list.find("host") == std::string::npos) return (*why = "host not signed"), false;
      return true;
    };
    // verify is a local of the constructor, so the handlers copy it; a reference would dangle once
    // the constructor returns.
    server.route("PUT", "/rank/remote/billboardData", [this, verify](const test::HttpRequest& req) {
      std::string why;
      if (!verify(req, &why)) return test::HttpResponse{.status = 403, .body = "<Error><Code>" + why + "</Code></Error>"};
      stored = req.body;
      return test::HttpResponse{.status = 200};
    });
    server.route("GET", "/rank/remote/billboardData", [this, verify](const test::HttpRequest& req) {
      std::string why;
      if (!verify(req, &why)) return test::HttpResponse{.status = 403, .body = why};
      // An empty string stands for an object that does not exist, so tests remove the object by
      // clearing stored.
      if (stored.empty()) return test::HttpResponse{.status = 404, .body = "<Error><Code>NoSuchKey</Code></Error>"};
      return test::HttpResponse{.status = 200, .body = stored};
    });
    tool.Init(config(kSecretKey));
    // The tool signs with the same now that the server checks against, which keeps the result
    // independent of the real date.
    tool.SetUnixClock([this] { return now; });
  }

  // The secret key is a parameter so that a test can build a tool that differs from the accepted
  // one in that value alone. The endpoint leads to the local server.
  CosConfig config(const std::string& secretKey) const {
    CosConfig c;
    c.appId = "1250000000";
    c.secretId = kSecretId;
    c.secretKey = secretKey;
    c.bucket = "rank";
    c.keyPrefix = "rank/remote/";
    c.endpoint = server.url("");
    return c;
  }

  // Pumps the engine until the task is done and returns its result by value, so it stays valid
  // when the task was a temporary.
  template <class T>
  engine::Result<T> settle(const engine::Task<T>& t) {
    test::pump_until_done(engine, t);
    return t.result();
  }

  // Declared, like stored, before the server, so both outlive it and its handlers do not touch
  // destroyed members.
  std::int64_t now = 1700000100;
  std::string stored;  // written by the server thread before it answers
  engine::ManualClock clock;
  engine::Engine engine{clock};
  test::HttpServer server;
  engine::WebClient client;
  test::TempDir dir;
  MyTencentCloudTool tool;
};

TEST_F(CosServerTest, UploadIsSignedSoTheServiceAcceptsIt) {
  test::LogCapture logs;
  auto file = dir.write("userPoint.json", "{\"points\": 42}");
  // The two start values differ, so the equality check below cannot pass if the progress callback
  // is not called.
  std::int64_t done = -1, total = -2;
  auto r = settle(tool.Upload(file.string(), "billboardData", [&](std::int64_t d, std::int64_t t) { done = d, total = t; }));
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(stored, "{\"points\": 42}");
  EXPECT_EQ(done, total);
  // The JSON text written above is 14 bytes long.
  EXPECT_EQ(total, 14);

  MyTencentCloudTool wrong;
  // Only the secret key differs from the accepted setup, so the 403 comes from the signature
  // comparison.
  wrong.Init(config("SKEYwrongWRONGwrong0123456789abc"));
  wrong.SetUnixClock([this] { return now; });
  auto bad = settle(wrong.Upload(file.string(), "billboardData"));
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().code, 403);
  EXPECT_TRUE(logs.contains("错误：")) << logs.text();
}

TEST_F(CosServerTest, ExpiredCredentialsAreRefused) {
  auto file = dir.write("a.bin", "x");
  // The tool's clock is set 100000 seconds back, so its window has ended by the server's time as
  // long as the default lifetime is shorter than that.
  tool.SetUnixClock([this] { return now - 100000; });
  EXPECT_EQ(settle(tool.Upload(file.string(), "billboardData")).error().code, 403);
}

TEST_F(CosServerTest, DownloadSavesTheObjectAndAMissingOneKeepsTheOldCopy) {
  test::LogCapture logs;
  auto folder = dir / "rankingList";
  // Nothing stored yet: 404, no file appears.
  auto missing = settle(tool.DownLoad("billboardData", folder.string(), "billboardData"));
  // The failure carries the HTTP status as its code, and the error body must not be saved as if it
  // were the object.
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().code, 404);
  EXPECT_FALSE(std::filesystem::exists(folder / "billboardData"));

  stored = "board v1";
  std::int64_t done = 0, total = -1;
  // The target folder has not been created by the test, so the download has to create it.
  auto ok = settle(tool.DownLoad("billboardData", folder.string(), "billboardData",
                                 [&](std::int64_t d, std::int64_t t) { done = d, total = t; }));
  ASSERT_TRUE(ok.ok()) << ok.error().message;
  EXPECT_EQ(test::TempDir::read(folder / "billboardData"), "board v1");
  EXPECT_EQ(done, total);

  stored.clear();  // the object is gone from the bucket
  EXPECT_FALSE(settle(tool.DownLoad("billboardData", folder.string(), "billboardData")).ok());
  // A refused download must leave the earlier file alone: the old ranking remains readable when
  // the object is gone.
  EXPECT_EQ(test::TempDir::read(folder / "billboardData"), "board v1");
  // This answer announces new content but the connection is reset part way, so success must not be
  // assumed from the first bytes received.
  server.route("GET", "/rank/remote/billboardData", test::HttpResponse{.body = "board v2", .reset_mid_body = true});
  EXPECT_FALSE(settle(tool.DownLoad("billboardData", folder.string(), "billboardData")).ok());
  EXPECT_EQ(test::TempDir::read(folder / "billboardData"), "board v1") << "a cut transfer must not replace the copy";
  EXPECT_TRUE(logs.contains("download of \"billboardData\" failed")) << logs.text();
}

TEST_F(CosServerTest, SecretKeyAndSignaturesNeverReachTheLog) {
  test::LogCapture logs;
  auto file = dir.write("u.json", "{}");
  ASSERT_TRUE(settle(tool.Upload(file.string(), "billboardData")).ok());
  ASSERT_TRUE(settle(tool.DownLoad("billboardData", (dir / "r").string(), "billboardData")).ok());
  // A refused upload is part of the run so that the text logged on errors is searched too, not
  // just that of successful requests.
  MyTencentCloudTool wrong;
  wrong.Init(config("SKEYwrongWRONGwrong0123456789abc"));
  EXPECT_FALSE(settle(wrong.Upload(file.string(), "billboardData")).ok());

  auto requests = server.requests();
  // One upload, one download and one refused upload make at least three requests.
  ASSERT_GE(requests.size(), 3u);
  std::string text = logs.text();
  // With an empty log the searches below would pass without proving anything.
  EXPECT_FALSE(text.empty()) << "the client logs its requests at debug level";
  EXPECT_EQ(text.find(kSecretKey), std::string::npos) << text;
  EXPECT_EQ(text.find("SKEYwrongWRONGwrong0123456789abc"), std::string::npos) << text;
  for (auto& r : requests) {
    std::string signature = split_auth(r.header("authorization"))["q-signature"];
    // Makes sure a real signature was parsed before it is searched for, since an empty string is
    // found in every text.
    ASSERT_EQ(signature.size(), 40u);
    EXPECT_EQ(text.find(signature), std::string::npos) << text;
  }
}

TEST_F(CosServerTest, WithoutCredentialsNothingIsSent) {
  MyTencentCloudTool blank;
  blank.Init(config(""));
  EXPECT_FALSE(blank.IsInitialised());
  // The download must fail by itself, before any connection: the server's request list stays
  // empty.
  EXPECT_FALSE(settle(blank.DownLoad("billboardData", dir.path().string(), "b")).ok());
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace cadenza

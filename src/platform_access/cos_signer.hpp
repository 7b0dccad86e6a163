#pragma once
// Request signatures of the object store's XML API (the "q-sign-algorithm=sha1" scheme):
//   SignKey      = hex(HMAC-SHA1(SecretKey, KeyTime))
//   HttpString   = lower(method) \n path \n params \n headers \n
//                  (params and headers: lower-cased, percent-encoded names, sorted, name=encoded value, '&' joined)
//   StringToSign = "sha1" \n KeyTime \n hex(SHA1(HttpString)) \n
//   Signature    = hex(HMAC-SHA1(SignKey, StringToSign))
// KeyTime is "<start>;<end>" in Unix seconds. Pure functions; any thread.
#include <map>
#include <string>
#include <string_view>

namespace cadenza {

struct CosSignRequest {
  std::string method;                         // "GET", "PUT"
  std::string path;                           // decoded object path, "/Music/remote/billboardData"
  std::map<std::string, std::string> params;  // query parameters that are signed
  std::map<std::string, std::string> headers; // headers that are signed (e.g. host, content-type)
};

// The whole Authorization header value.
std::string CosAuthorization(std::string_view secretId, std::string_view secretKey, std::string_view keyTime,
                             const CosSignRequest& request);

// Pieces, for tests and diagnostics.
std::string CosHttpString(const CosSignRequest& request);
std::string CosStringToSign(std::string_view keyTime, std::string_view httpString);
std::string CosUrlEncode(std::string_view s);  // RFC 3986: all but A-Z a-z 0-9 - _ . ~
std::string HmacSha1Hex(std::string_view key, std::string_view data);
std::string Sha1Hex(std::string_view data);

}  // namespace cadenza

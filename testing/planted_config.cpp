#include "testing/planted_config.h"

#include <cstring>
#include <ostream>

namespace testing_support {
namespace {

// Line 9 holds the key.
const char kWellFormed[] = R"json({
  "project_info": {
    "project_number": "7", "project_id": "planted",
    "firebase_url": "https://planted.firebaseio.com", "storage_bucket": "planted.appspot.com"
  },
  "client": [{
    "client_info": {"mobilesdk_app_id": "1:7:android:9", "android_client_info": {"package_name": "com.planted"}},
    "oauth_client": [{"client_id": "c", "client_type": 3}],
    "api_key": [{"current_key": "KEY"}],
    "services": {"analytics_service": {"status": 2}}
  }]
}
)json";

std::string WithKey(std::string text) {
  for (size_t at = text.find("KEY"); at != std::string::npos;
       at = text.find("KEY", at + std::strlen(kPlantedApiKey))) {
    text.replace(at, 3, kPlantedApiKey);
  }
  return text;
}

// The well-formed file with `from` replaced by `to`, then the key put in.
std::string Planted(const char* from, const char* to) {
  std::string text = kWellFormed;
  text.replace(text.find(from), std::strlen(from), to);
  return WithKey(text);
}

// `text` cut right after the first `end` in it (the key put in both).
std::string CutAfter(const std::string& text, const char* end) {
  std::string last = WithKey(end);
  return text.substr(0, text.find(last) + last.size());
}

}  // namespace

void PrintTo(const PlantedConfig& config, std::ostream* out) { *out << config.name; }

bool ShowsPartOfKey(const std::string& line, const std::string& key) {
  constexpr size_t kRun = 5;
  for (size_t at = 0; at + kRun <= key.size(); ++at) {
    if (line.find(key.substr(at, kRun)) != std::string::npos) return true;
  }
  return false;
}

std::vector<PlantedConfig> PlantedKeyConfigs() {
  const char kKey[] = R"("current_key": "KEY")";
  return {
      {"WellFormed", WithKey(kWellFormed), ""},
      {"UnquotedKey", Planted(kKey, R"("current_key": KEY)"),
       "9: 71: error: expecting: string constant"},
      {"FileEndsAfterTheUnquotedKey",
       CutAfter(Planted(kKey, R"("current_key": KEY)"), R"("current_key": KEY)"),
       "9: 71: error: expecting: string constant"},
      {"FileEndsInsideTheKey", CutAfter(WithKey(kWellFormed), R"("current_key": "AIzaSyD9x7Qp)"),
       "9: 45: error: illegal character in string constant"},
      {"FileEndsAfterTheKey", CutAfter(WithKey(kWellFormed), kKey), "9: 73: error: expecting: ,"},
      {"SingleQuotedKeyThenJunk", Planted(kKey, R"("current_key": 'KEY' KEY)"),
       "9: 113: error: expecting: ,"},
      {"KeyForTheListOfKeys", Planted(R"([{"current_key": "KEY"}])", "KEY"),
       "9: 54: error: expecting: ["},
      {"KeyInTheListOfKeys", Planted(R"([{"current_key": "KEY"}])", "[KEY]"),
       "9: 55: error: expecting: {"},
      {"KeyForATable", Planted(R"({"analytics_service": {"status": 2}})", "KEY"),
       "10: 55: error: expecting: {"},
      {"QuotedKeyForANumber", Planted(R"("client_type": 3)", R"("client_type": "1KEY")"),
       "8: 99: error: invalid number"},
      {"QuotedKeyWithALineBreakForANumber",
       Planted(R"("client_type": 3)", R"("client_type": "1KEY\n2: 2: error: expecting: {")"),
       "8: 124: error: type mismatch"},
      {"SignedKeyForANumber", Planted(R"("client_type": 3)", R"("client_type": -KEY)"),
       "8: 97: error: invalid number"},
      {"HexadecimalKeyForANumber", Planted(R"("client_type": 3)", R"("client_type": 0xKEY)"),
       "8: 96: error: expecting: ,"},
      {"KeyAfterANumber", Planted(R"("client_type": 3)", R"("client_type": 3KEY)"),
       "8: 95: error: expecting: ,"},
      {"KeyCalledAsAFunction", Planted(R"("client_type": 3)", R"("client_type": KEY(3))"),
       "8: 94: error: unexpected input"},
      {"KeyForAnUnknownField", Planted(R"("client": [)", R"("note": KEY, "client": [)"),
       "6: 49: error: cannot parse value"},
      {"KeyAfterTheConfig", WithKey(std::string(kWellFormed) + "KEY"),
       "13: 39: error: expecting: end of file"},
      {"KeyAsTheWholeFile", WithKey("KEY"), "1: 39: error: expecting: {"},
      {"KeyWithAControlCharacter", Planted(kKey, "\"current_key\": \"KEY\x01\""),
       "9: 72: error: illegal character in string constant"},
  };
}

}  // namespace testing_support

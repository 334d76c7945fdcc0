#ifndef TESTING_PLANTED_CONFIG_H_
#define TESTING_PLANTED_CONFIG_H_

#include <iosfwd>
#include <string>
#include <vector>

namespace testing_support {

// An API key in the form that Google issues them, for tests that plant it where a log line
// might give it away.
constexpr char kPlantedApiKey[] = "AIzaSyD9x7Qp2LmN4vB8tR1wE6yU3iO5kJ0h567";

// Whether `line` shows any part of `key` that is longer than the first four characters that a
// masked key may show: any run of five of its characters.
bool ShowsPartOfKey(const std::string& line, const std::string& key = kPlantedApiKey);

// A configuration file that carries kPlantedApiKey, well formed or not.
struct PlantedConfig {
  const char* name;
  std::string text;
  // What the parse error names: "line: column: error: what was expected"; empty when the
  // file is well formed.
  std::string error;
};

void PrintTo(const PlantedConfig& config, std::ostream* out);

// Files with the key quoted and unquoted, in places where the schema wants something else,
// cut off inside or after it, and one well-formed file (named "WellFormed"). Its lines are
// those of a real configuration file, so that errors name lines other than the first.
std::vector<PlantedConfig> PlantedKeyConfigs();

}  // namespace testing_support

#endif  // TESTING_PLANTED_CONFIG_H_

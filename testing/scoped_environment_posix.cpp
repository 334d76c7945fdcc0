#include <stdlib.h>

#include "testing/scoped_environment.h"

namespace testing_support {

std::optional<std::string> ScopedEnvironment::Get(const std::string& name) {
  const char* value = getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void ScopedEnvironment::Set(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    setenv(name.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
}

}  // namespace testing_support

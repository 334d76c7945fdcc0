#include <stdlib.h>

#include "testing/scoped_environment.h"

namespace testing_support {

// The environment is process-wide and unguarded by nature; tests change it only while no other
// thread of theirs reads it.

std::optional<std::string> ScopedEnvironment::Get(const std::string& name) {
  const char* value = getenv(name.c_str());  // NOLINT(concurrency-mt-unsafe)
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void ScopedEnvironment::Set(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    setenv(name.c_str(), value->c_str(), 1);  // NOLINT(concurrency-mt-unsafe)
  } else {
    unsetenv(name.c_str());  // NOLINT(concurrency-mt-unsafe)
  }
}

}  // namespace testing_support

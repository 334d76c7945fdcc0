#ifndef TESTING_SCOPED_ENVIRONMENT_H_
#define TESTING_SCOPED_ENVIRONMENT_H_

#include <optional>
#include <string>

namespace testing_support {

// Sets the process's environment variable `name` (UTF-8) for the length of a scope, so that
// code that reads it (and child processes) see `value`; restores the earlier value, or its
// absence, afterwards. Test threads only, one at a time.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const std::string& name, const std::string& value);
  ~ScopedEnvironment();

  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  // The system's part: read, set (nothing: remove).
  static std::optional<std::string> Get(const std::string& name);
  static void Set(const std::string& name, const std::optional<std::string>& value);

  std::string name_;
  std::optional<std::string> previous_;
};

}  // namespace testing_support

#endif  // TESTING_SCOPED_ENVIRONMENT_H_

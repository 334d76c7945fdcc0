/*
 * Reads the variable's old value before the constructor body sets the new one, and writes it back
 * on destruction.
 */
#include "testing/scoped_environment.h"

namespace testing_support {

ScopedEnvironment::ScopedEnvironment(const std::string& name, const std::string& value)
    : name_(name), previous_(Get(name)) {
  Set(name, value);
}

ScopedEnvironment::~ScopedEnvironment() { Set(name_, previous_); }

}  // namespace testing_support

#ifndef TESTING_SPAWNED_PROCESS_H_
#define TESTING_SPAWNED_PROCESS_H_

#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// A helper program that a test starts with arguments, in the test's environment, and waits
// for; on both platforms. The process is ended if it still runs when the object goes. For
// tests of what several processes do to shared files.
class SpawnedProcess {
 public:
  // Starts `program` (a UTF-8 path) with `arguments`; check started().
  SpawnedProcess(const std::string& program, const std::vector<std::string>& arguments);
  ~SpawnedProcess();

  SpawnedProcess(const SpawnedProcess&) = delete;
  SpawnedProcess& operator=(const SpawnedProcess&) = delete;

  bool started() const;
  // Waits for the end (at most `timeout_ms`); the exit code, or -1 when the process did not
  // end in time or could not be waited for.
  int Wait(int timeout_ms);

 private:
  struct Native;
  std::unique_ptr<Native> native_;
};

}  // namespace testing_support

#endif  // TESTING_SPAWNED_PROCESS_H_

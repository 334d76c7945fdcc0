/*
 * Starts a helper program with posix_spawn and polls waitpid for its end, with the pid as the only
 * state: positive while a child is still to be reaped, -1 otherwise.
 */
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "testing/spawned_process.h"

extern char** environ;

namespace testing_support {

struct SpawnedProcess::Native {
  pid_t pid = -1;
};

SpawnedProcess::SpawnedProcess(const std::string& program,
                               const std::vector<std::string>& arguments)
    : native_(std::make_unique<Native>()) {
  std::vector<std::string> texts = {program};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  // These pointers lead into texts, which must stay unchanged until the spawn; argv[0] is the
  // program itself and a null pointer ends the array.
  std::vector<char*> argv;
  argv.reserve(texts.size() + 1);
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  if (posix_spawn(&native_->pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    native_->pid = -1;
  }
}

SpawnedProcess::~SpawnedProcess() {
  if (native_->pid > 0) {
    kill(native_->pid, SIGKILL);
    waitpid(native_->pid, nullptr, 0);
  }
}

bool SpawnedProcess::started() const { return native_->pid > 0; }

int SpawnedProcess::Wait(int timeout_ms) {
  if (native_->pid <= 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    int status = 0;
    const pid_t ended = waitpid(native_->pid, &status, WNOHANG);
    if (ended == native_->pid) {
      // Once reaped, the pid may be reused by the system, so it is forgotten here lest the
      // destructor kill a stranger. Later calls return -1, as does a child ended by a signal.
      native_->pid = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (ended < 0 || std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace testing_support

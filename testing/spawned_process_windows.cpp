/*
 * Joins the program and its arguments into one quoted command line and hands starting and waiting
 * to ChildProcess.
 */
#include <chrono>
#include <optional>

#include "base/windows_support.h"
#include "testing/child_process.h"
#include "testing/spawned_process.h"

namespace testing_support {

struct SpawnedProcess::Native {
  std::unique_ptr<ChildProcess> child;
};

SpawnedProcess::SpawnedProcess(const std::string& program,
                               const std::vector<std::string>& arguments)
    : native_(std::make_unique<Native>()) {
  std::wstring line = QuoteArgument(base::Utf16FromUtf8(program));
  for (const std::string& argument : arguments) {
    line += L" " + QuoteArgument(base::Utf16FromUtf8(argument));
  }
  native_->child = std::make_unique<ChildProcess>(line);
}

// Defined here because unique_ptr needs the complete Native to delete it.
SpawnedProcess::~SpawnedProcess() = default;

bool SpawnedProcess::started() const { return native_->child->started(); }

int SpawnedProcess::Wait(int timeout_ms) {
  const std::optional<DWORD> code = native_->child->Wait(std::chrono::milliseconds(timeout_ms));
  // Codes above 0x7FFFFFFF turn negative: 0xC0000005 comes back as -1073741819.
  return code.has_value() ? static_cast<int>(*code) : -1;
}

}  // namespace testing_support

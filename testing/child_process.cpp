#include "testing/child_process.h"

#include <vector>

namespace testing_support {

ChildProcess::ChildProcess(const std::wstring& command_line, const std::wstring& directory,
                           DWORD creation_flags) {
  SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (!CreatePipe(&read, &write, &inheritable, 0)) return;
  output_read_.Reset(read);
  base::ScopedHandle output_write(write);
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = write;
  startup.hStdError = write;
  PROCESS_INFORMATION info = {};
  std::vector<wchar_t> mutable_command(command_line.begin(), command_line.end());
  mutable_command.push_back(L'\0');
  if (!CreateProcessW(nullptr, mutable_command.data(), nullptr, nullptr, TRUE, creation_flags,
                      nullptr, directory.empty() ? nullptr : directory.c_str(), &startup, &info)) {
    return;
  }
  base::ScopedHandle thread(info.hThread);
  process_.Reset(info.hProcess);
  id_ = info.dwProcessId;
  // Only the child holds the writing end now: the pipe ends when the child does.
  output_write.Reset();
  reader_thread_.Reset(CreateThread(nullptr, 0, &ChildProcess::ReadOutput, this, 0, nullptr));
}

ChildProcess::~ChildProcess() {
  if (Running()) {
    TerminateProcess(process_.get(), 99);
    WaitForSingleObject(process_.get(), 10000);
  }
  // The reader uses this object's handle, mutex and string, so it has to finish before they are
  // destroyed.
  if (reader_thread_.IsValid()) WaitForSingleObject(reader_thread_.get(), 10000);
}

bool ChildProcess::Running() const {
  return process_.IsValid() && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT;
}

std::optional<DWORD> ChildProcess::Wait(std::chrono::milliseconds timeout) {
  if (!process_.IsValid()) return std::nullopt;
  if (WaitForSingleObject(process_.get(), static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
    return std::nullopt;
  }
  // Everything written is read once the pipe has ended.
  if (reader_thread_.IsValid()) WaitForSingleObject(reader_thread_.get(), 10000);
  DWORD code = 0;
  GetExitCodeProcess(process_.get(), &code);
  return code;
}

std::string ChildProcess::Output() {
  std::lock_guard<std::mutex> lock(output_mutex_);
  return output_;
}

DWORD WINAPI ChildProcess::ReadOutput(void* data) {
  auto* self = static_cast<ChildProcess*>(data);
  char buffer[4096];
  DWORD read = 0;
  // ReadFile fails once the pipe is broken and drained, which is the normal end of this loop.
  while (ReadFile(self->output_read_.get(), buffer, sizeof(buffer), &read, nullptr) && read > 0) {
    std::lock_guard<std::mutex> lock(self->output_mutex_);
    self->output_.append(buffer, read);
  }
  return 0;
}

// Backslashes are special only before a quote. There n of them become 2n + 1, so a\"b turns into
// "a\\\"b"; elsewhere they stay as they are.
std::wstring QuoteArgument(const std::wstring& text) {
  if (!text.empty() && text.find_first_of(L" \t\"") == std::wstring::npos) return text;
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : text) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      quoted.append(backslashes * 2 + 1, L'\\');
    } else {
      quoted.append(backslashes, L'\\');
    }
    backslashes = 0;
    quoted += c;
  }
  // The closing quote follows, so trailing backslashes are doubled to keep them from escaping it.
  quoted.append(backslashes * 2, L'\\');
  quoted += L'"';
  return quoted;
}

}  // namespace testing_support

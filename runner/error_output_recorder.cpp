#include "runner/error_output_recorder.h"

// clang-format off
// <windows.h> first: the system headers after it build on it.
#include "base/windows_support.h"
#include <fcntl.h>
#include <io.h>
// clang-format on

#include <cstdint>
#include <cstdio>

namespace {

// How long Finish waits for the reader to see the pipe's end before it cancels the read: only a
// descriptor that some module duplicated could keep the pipe open.
constexpr DWORD kReaderPatienceMs = 2000;

}  // namespace

ErrorOutputRecorder::ErrorOutputRecorder() {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (!CreatePipe(&read, &write, nullptr, 0)) return;
  pipe_read_.Reset(read);
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(write), _O_WRONLY | _O_BINARY);
  if (descriptor < 0) {
    CloseHandle(write);
    return;
  }
  std::fflush(stderr);
  saved_descriptor_ = _dup(2);
  if (_dup2(descriptor, 2) != 0) {
    _close(descriptor);
    if (saved_descriptor_ >= 0) _close(saved_descriptor_);
    saved_descriptor_ = -1;
    return;
  }
  // Descriptor 2 alone holds the pipe's writing end now: the pipe ends when it is put back.
  _close(descriptor);
  recording_ = true;
  reader_.Reset(CreateThread(nullptr, 0, &ErrorOutputRecorder::Read, this, 0, nullptr));
  if (!reader_.IsValid()) Finish();
}

ErrorOutputRecorder::~ErrorOutputRecorder() { Finish(); }

std::string ErrorOutputRecorder::Finish() {
  if (recording_) {
    recording_ = false;
    std::fflush(stderr);
    // Either closes the pipe's writing end, which ends the reader.
    if (saved_descriptor_ >= 0) {
      _dup2(saved_descriptor_, 2);
    } else {
      _close(2);
    }
    if (reader_.IsValid() &&
        WaitForSingleObject(reader_.get(), kReaderPatienceMs) != WAIT_OBJECT_0) {
      CancelSynchronousIo(reader_.get());
      WaitForSingleObject(reader_.get(), INFINITE);
    }
    reader_.Reset();
    pipe_read_.Reset();
    // Only now: the reader passed output on through it.
    if (saved_descriptor_ >= 0) _close(saved_descriptor_);
    saved_descriptor_ = -1;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  return text_;
}

DWORD WINAPI ErrorOutputRecorder::Read(void* data) {
  auto* self = static_cast<ErrorOutputRecorder*>(data);
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(self->pipe_read_.get(), buffer, sizeof(buffer), &read, nullptr) && read > 0) {
    // Passed on as it comes, to where standard error went before.
    if (self->saved_descriptor_ >= 0) _write(self->saved_descriptor_, buffer, read);
    std::lock_guard<std::mutex> lock(self->mutex_);
    const size_t room = kLimit - self->text_.size();
    self->text_.append(buffer, read < room ? read : room);
  }
  return 0;
}

// Another process that has the heartbeat file open as a virus scanner, an indexer or a backup
// tool may: for reading, without delete sharing, so that the file cannot be replaced
// meanwhile. Windows only.
//
//   heartbeat_file_opener PATH MILLISECONDS READY_FILE
//
// Opens PATH, creates READY_FILE, keeps PATH open for MILLISECONDS and ends (exit code 0; 1
// when PATH could not be opened).

#include <filesystem>
#include <fstream>
#include <string>

#include "base/windows_support.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const base::ScopedHandle file(CreateFileW(base::Utf16FromUtf8(argv[1]).c_str(), GENERIC_READ,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsValid()) return 1;
  std::ofstream(std::filesystem::path(base::Utf16FromUtf8(argv[3]))) << "open";
  Sleep(static_cast<DWORD>(std::stoul(argv[2])));
  return 0;
}

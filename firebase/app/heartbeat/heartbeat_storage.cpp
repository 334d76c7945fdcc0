#include "firebase/app/heartbeat/heartbeat_storage.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "firebase/app/heartbeat/shared_file.h"

namespace firebase {
namespace {

constexpr char kHeartbeatFolder[] = "firebase-heartbeat";
constexpr char kFilePrefix[] = "heartbeats-";
constexpr char kTemporarySuffix[] = ".tmp";
// The fourteen characters a storage key loses.
constexpr std::string_view kRemovedFromKey = "/\\?%*:|\"<>.,;=";

NativeString FindFilePath(const std::string& storage_key, const LoggerBase& logger) {
  std::string error;
  std::string folder = AppDataDir(kHeartbeatFolder, true, &error);
  if (!error.empty()) {
    logger.LogError("%s", error.c_str());
    return NativeString();
  }
  if (folder.empty()) return NativeString();
  // Bytes that are not UTF-8 become U+FFFD rather than costing the app its file.
  return Utf8ToNative(folder + "/" + HeartbeatStorage::FileNameForKey(storage_key));
}

bool WriteAll(std::FILE* file, const std::vector<uint8_t>& bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

// Closes the file, reporting whether everything written reached it.
bool Close(UniqueFile file) { return std::fclose(file.release()) == 0; }

}  // namespace

HeartbeatStorage::HeartbeatStorage(const std::string& storage_key, const LoggerBase& logger)
    : file_path_(FindFilePath(storage_key, logger)), logger_(&logger) {
  UniqueFile file = OpenSharedFile(file_path_, "ab");
  if (file == nullptr) logger_->LogError("Unable to open '%s'.", Utf8Path().c_str());
}

std::string HeartbeatStorage::FileNameForKey(const std::string& storage_key) {
  std::string name = storage_key;
  name.erase(
      std::remove_if(name.begin(), name.end(),
                     [](char c) { return kRemovedFromKey.find(c) != std::string_view::npos; }),
      name.end());
  return kFilePrefix + name;
}

bool HeartbeatStorage::Load(HeartbeatLog* log) const {
  UniqueFile file = OpenSharedFile(file_path_, "rb");
  if (file == nullptr) {
    logger_->LogError("Unable to open '%s' for reading.", Utf8Path().c_str());
    return false;
  }
  const int64_t size = SeekToEndAndTell(file.get());
  if (size > kMaxFileSize) {
    logger_->LogError("'%s' is too large to read.", Utf8Path().c_str());
    return false;
  }
  if (size < 0) {
    logger_->LogError("Failed to determine size of '%s'.", Utf8Path().c_str());
    return false;
  }
  std::vector<uint8_t> buffer(static_cast<size_t>(size));
  // A read that falls short (an error, or a file cut meanwhile) is a failure, not an empty
  // file: taking it for one would make the next save drop the whole history.
  if (std::fseek(file.get(), 0, SEEK_SET) != 0 ||
      std::fread(buffer.data(), 1, buffer.size(), file.get()) != buffer.size()) {
    logger_->LogError("Failed to read '%s'.", Utf8Path().c_str());
    return false;
  }
  *log = DecodeHeartbeatLog(buffer.data(), buffer.size());
  return true;
}

bool HeartbeatStorage::Save(const HeartbeatLog& log) const {
  const std::vector<uint8_t> bytes = EncodeHeartbeatLog(log);
  // Without a path there is no folder for a temporary file either.
  if (!file_path_.empty()) {
    bool write_failed = false;
    if (SaveByReplacing(bytes, &write_failed)) return true;
    // Rewriting in place after a failed write (a full disk, say) would most likely fail the
    // same way, and would cost the file its history.
    if (write_failed) return false;
  }
  return SaveInPlace(bytes);
}

bool HeartbeatStorage::SaveByReplacing(const std::vector<uint8_t>& bytes,
                                       bool* write_failed) const {
  const NativeString temporary_path = file_path_ + Utf8ToNative(kTemporarySuffix);
  UniqueFile file = OpenSharedFile(temporary_path, "wb");
  if (file == nullptr) return false;
  bool written = WriteAll(file.get(), bytes);
  written = FlushToDisk(file.get()) && written;
  written = Close(std::move(file)) && written;
  if (written && ReplaceFileAtomically(temporary_path, file_path_)) return true;
  *write_failed = !written;
  RemoveFile(temporary_path);
  return false;
}

bool HeartbeatStorage::SaveInPlace(const std::vector<uint8_t>& bytes) const {
  UniqueFile file = OpenSharedFile(file_path_, "wb");
  if (file == nullptr) {
    logger_->LogError("Unable to open '%s' for writing.", Utf8Path().c_str());
    return false;
  }
  bool written = WriteAll(file.get(), bytes);
  return Close(std::move(file)) && written;
}

std::string HeartbeatStorage::Utf8Path() const { return NativeToUtf8(file_path_); }

}  // namespace firebase

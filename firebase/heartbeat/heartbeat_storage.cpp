#include "firebase/heartbeat/heartbeat_storage.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <regex>
#include <set>
#include <string_view>
#include <system_error>
#include <tuple>
#include <vector>

#include "base/lock.h"
#include "base/no_destructor.h"
#include "base/thread_annotations.h"
#include "firebase/heartbeat/date_provider.h"
#include "firebase/heartbeat/file_lock.h"
#include "firebase/heartbeat/shared_file.h"

namespace firebase {
namespace {

constexpr char kHeartbeatFolder[] = "firebase-heartbeat";
constexpr char kFilePrefix[] = "heartbeats-";
constexpr char kLockSuffix[] = ".lock";
constexpr char kDamagedSuffix[] = ".damaged";
// Older builds used the bare suffix as the name of their one temporary file.
constexpr char kTemporarySuffix[] = ".tmp";
// How often a new temporary name is tried when the one picked is taken.
constexpr int kTemporaryNameTries = 16;
// The fourteen characters a storage key loses.
constexpr std::string_view kRemovedFromKey = "/\\?%*:|\"<>.,;=";
// A file that a load reads and that names each string once decodes into at most four times
// its size: such a file is never refused for what it would decode into.
static_assert(kMaxDecodedSize >= 4 * static_cast<size_t>(HeartbeatStorage::kMaxFileSize));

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

// A part of a file name that no other process picks at the same time: the name is created
// exclusively anyway, so this only has to make a clash rare.
std::string UniqueNamePart() {
  uint64_t value =
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  try {
    std::random_device device;
    value ^= (static_cast<uint64_t>(device()) << 32) | device();
  } catch (const std::exception&) {
    // Without a random source the clock alone serves; a clash only costs another try.
  }
  char text[17];
  std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(value));
  return text;
}

bool WriteAll(std::FILE* file, const std::vector<uint8_t>& bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

// Closes the file, reporting whether everything written reached it.
bool Close(UniqueFile file) { return std::fclose(file.release()) == 0; }

// The newest date of a user agent's list that is not after `latest` (when given); empty when
// there is none.
std::string NewestTrueDate(const std::vector<std::string>& dates, const std::string& latest) {
  std::string newest;
  for (const std::string& date : dates) {
    if (newest < date && (latest.empty() || !(latest < date))) newest = date;
  }
  return newest;
}

// At least as many bytes as an entry takes in the buffer: each string with its length, its
// terminator, padding and its offset; the table, its vtable and its offset in the entries.
size_t MostEntrySize(const std::string& agent, const std::vector<std::string>& dates) {
  constexpr size_t kPerString = 4 + 1 + 3 + 4;
  constexpr size_t kPerEntry = 4 + 4 + 4 + 8 + 4 + 4 + 7;
  size_t size = kPerEntry + agent.size() + kPerString;
  for (const std::string& date : dates) size += date.size() + kPerString;
  return size;
}

// The bytes of `log` within `kMaxWrittenSize`: the user agents are left out in the order of
// `ranking` until the buffer fits. `*dropped` counts them.
std::vector<uint8_t> EncodeWithinBudget(HeartbeatLog log,
                                        const HeartbeatStorage::BudgetRanking& ranking,
                                        size_t* dropped) {
  *dropped = 0;
  std::vector<uint8_t> bytes = EncodeHeartbeatLog(log);
  while (static_cast<int64_t>(bytes.size()) > HeartbeatStorage::kMaxWrittenSize &&
         !log.heartbeats.empty()) {
    using Entry = std::map<std::string, std::vector<std::string>>::iterator;
    // Oldest first: the kept agent after all others, then by newest true date; stable, so
    // the byte-wise first goes first among equals.
    std::vector<std::tuple<bool, std::string, Entry>> oldest_first;
    for (auto entry = log.heartbeats.begin(); entry != log.heartbeats.end(); ++entry) {
      oldest_first.emplace_back(ranking.kept_agent == entry->first,
                                NewestTrueDate(entry->second, ranking.latest_true_date), entry);
    }
    std::stable_sort(oldest_first.begin(), oldest_first.end(), [](const auto& a, const auto& b) {
      return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    // Each pass drops the fewest agents that could free the excess, then measures again: no
    // agent goes that the budget could keep, and a file far over it (written by an older
    // build) costs a few passes, not one per agent.
    const size_t excess = bytes.size() - HeartbeatStorage::kMaxWrittenSize;
    size_t freed = 0;
    for (const auto& ranked : oldest_first) {
      const Entry entry = std::get<2>(ranked);
      freed += MostEntrySize(entry->first, entry->second);
      log.heartbeats.erase(entry);
      ++*dropped;
      if (freed >= excess) break;
    }
    bytes = EncodeHeartbeatLog(log);
  }
  return bytes;
}

// The UTC time as it goes into the names of damaged copies: 20240307T101500Z.
std::string UtcTimeForName() {
  std::tm utc{};
  if (!internal::ToUtcCalendarTime(std::time(nullptr), &utc)) return "unknown-time";
  char text[32];
  std::strftime(text, sizeof(text), "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

// A copy of a damaged file beside the file, and its place among the copies in the order they
// were made.
struct DamagedCopy {
  std::filesystem::path path;
  // What the name has after "NAME.damaged": nothing (the one copy of older builds) is 0;
  // "-TIME" is 1; "-TIME-N" is N. Each copy is made with a number above every copy's.
  uint64_t number = 0;
  // Orders copies of one number only (older builds numbered copies within one second).
  std::string time;

  friend bool operator<(const DamagedCopy& a, const DamagedCopy& b) {
    return std::tie(a.number, a.time, a.path) < std::tie(b.number, b.time, b.path);
  }
};

// The copies of damaged files beside `file`; names of another form are not copies and are
// left alone.
std::vector<DamagedCopy> DamagedCopiesOf(const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  static const base::NoDestructor<std::regex> kRest(
      R"(-(\d{8}T\d{6}Z|unknown-time)(-([1-9]\d{0,18}))?)");
  const fs::path::string_type prefix = file.filename().native() + Utf8ToNative(kDamagedSuffix);
  std::vector<DamagedCopy> copies;
  std::error_code error;
  for (fs::directory_iterator entry(file.parent_path(), error), end; !error && entry != end;
       entry.increment(error)) {
    const fs::path::string_type name = entry->path().filename().native();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string rest = NativeToUtf8(name.substr(prefix.size()));
    DamagedCopy copy;
    copy.path = entry->path();
    std::smatch match;
    if (rest.empty()) {
      copy.number = 0;
    } else if (std::regex_match(rest, match, *kRest)) {
      copy.time = match[1];
      copy.number = match[3].matched ? std::stoull(match[3]) : 1;
    } else {
      continue;
    }
    copies.push_back(std::move(copy));
  }
  return copies;
}

}  // namespace

HeartbeatStorage::HeartbeatStorage(const std::string& storage_key, const LoggerBase& logger)
    : file_path_(FindFilePath(storage_key, logger)), logger_(&logger) {
  if (file_path_.empty()) {
    logger_->LogError("Unable to open '%s'.", Utf8Path().c_str());
    return;
  }
  UniqueFile file = OpenSharedFile(file_path_, "ab");
  if (file == nullptr) {
    logger_->LogError("Unable to open '%s': %s.", Utf8Path().c_str(), ErrnoText().c_str());
  }
}

void HeartbeatStorage::LimitLockWaitsUntil(std::chrono::steady_clock::time_point deadline) {
  const int64_t milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline.time_since_epoch()).count();
  lock_deadline_ms_.store(std::max<int64_t>(milliseconds, 1));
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
  return Update([log](HeartbeatLog* loaded) {
    *log = std::move(*loaded);
    return false;
  });
}

bool HeartbeatStorage::Save(const HeartbeatLog& log, const BudgetRanking& ranking) const {
  if (file_path_.empty()) {
    logger_->LogError("Unable to open '%s' for writing.", Utf8Path().c_str());
    return false;
  }
  try {
    MakeFolderIfRemoved();
    const std::unique_ptr<FileLock> lock = Lock();
    return lock != nullptr && SaveLocked(log, ranking, *lock);
  } catch (const std::exception& error) {
    logger_->LogError("Failed to write '%s': %s.", Utf8Path().c_str(), error.what());
    return false;
  }
}

bool HeartbeatStorage::Update(const std::function<bool(HeartbeatLog* log)>& change,
                              const BudgetRanking& ranking) const {
  if (file_path_.empty()) {
    logger_->LogError("Unable to open '%s' for reading.", Utf8Path().c_str());
    return false;
  }
  // Memory that runs out, or a change that throws: the operation fails, and the lock and the
  // files are given back as they are.
  try {
    MakeFolderIfRemoved();
    const std::unique_ptr<FileLock> lock = Lock();
    if (lock == nullptr) return false;
    HeartbeatLog log;
    if (!LoadLocked(&log)) return false;
    if (!change(&log)) return true;
    return SaveLocked(log, ranking, *lock);
  } catch (const std::exception& error) {
    logger_->LogError("Failed to update '%s': %s.", Utf8Path().c_str(), error.what());
    return false;
  }
}

void HeartbeatStorage::MakeFolderIfRemoved() const {
  const std::filesystem::path folder = std::filesystem::path(file_path_).parent_path();
  std::error_code code;
  if (std::filesystem::is_directory(folder, code)) return;
  // As construction makes it; when that fails, taking the lock says why.
  static_cast<void>(CreateDirectoryLevel(folder.native()));
}

std::unique_ptr<FileLock> HeartbeatStorage::Lock() const {
  // Before this storage's own lock: the sweep takes the locks of the files it cleans up after.
  RemoveLeftoverTemporaryFilesOnce(file_path_);
  int timeout_ms = kLockWaitMilliseconds;
  if (const int64_t deadline_ms = lock_deadline_ms_.load(); deadline_ms != 0) {
    const int64_t now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
    timeout_ms = static_cast<int>(
        std::clamp<int64_t>(deadline_ms - now_ms, 0, static_cast<int64_t>(timeout_ms)));
  }
  const NativeString lock_path = file_path_ + Utf8ToNative(kLockSuffix);
  auto lock = std::make_unique<FileLock>(lock_path, timeout_ms);
  if (!lock->locked()) {
    logger_->LogError("Unable to lock '%s': %s.", NativeToUtf8(lock_path).c_str(),
                      lock->error_text().c_str());
    return nullptr;
  }
  return lock;
}

bool HeartbeatStorage::LoadLocked(HeartbeatLog* log) const {
  UniqueFile file = OpenSharedFile(file_path_, "rb");
  if (file == nullptr && errno == ENOENT && OpenSharedFile(file_path_, "ab") != nullptr) {
    // Removed while the program runs (a cleaner that empties the folder): made again, as
    // construction makes it, or every later operation would fail until the program restarts.
    logger_->LogWarning("'%s' was removed; it was made again and a new history begins.",
                        Utf8Path().c_str());
    file = OpenSharedFile(file_path_, "rb");
  }
  if (file == nullptr) {
    logger_->LogError("Unable to open '%s' for reading: %s.", Utf8Path().c_str(),
                      ErrnoText().c_str());
    return false;
  }
  const int64_t size = SeekToEndAndTell(file.get());
  if (size > kMaxFileSize) {
    // Never written by this program, and refused by every load: kept like a damaged file
    // rather than blocking every later recording.
    logger_->LogError("'%s' is too large to read.", Utf8Path().c_str());
    file.reset();
    if (!KeepDamagedFile()) return false;
    *log = HeartbeatLog();
    return true;
  }
  if (size < 0) {
    logger_->LogError("Failed to determine size of '%s'.", Utf8Path().c_str());
    return false;
  }
  std::vector<uint8_t> buffer;
  try {
    buffer.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    logger_->LogError("Failed to read '%s': out of memory.", Utf8Path().c_str());
    return false;
  }
  // A read that falls short (an error, or a file cut meanwhile) is a failure, not an empty
  // file: taking it for one would make the next save drop the whole history.
  if (std::fseek(file.get(), 0, SEEK_SET) != 0 ||
      std::fread(buffer.data(), 1, buffer.size(), file.get()) != buffer.size()) {
    logger_->LogError("Failed to read '%s': %s.", Utf8Path().c_str(), ErrnoText().c_str());
    return false;
  }
  file.reset();
  HeartbeatLog loaded;
  if (buffer.empty()) {
    *log = HeartbeatLog();
    return true;
  }
  bool decoded = false;
  try {
    decoded = DecodeHeartbeatLog(buffer.data(), buffer.size(), &loaded);
  } catch (const std::bad_alloc&) {
    // Decoding is bounded: only memory that has run out for the whole program ends here, and
    // the file is not to blame.
    logger_->LogError("Failed to read '%s': out of memory.", Utf8Path().c_str());
    return false;
  }
  if (decoded) {
    *log = std::move(loaded);
    return true;
  }
  if (!KeepDamagedFile()) return false;
  *log = HeartbeatLog();
  return true;
}

bool HeartbeatStorage::KeepDamagedFile() const {
  // A name of its own for each copy, never one taken, and numbered above every copy kept so
  // that it ages after them whatever the clock says: an earlier copy may hold the larger
  // history. Runs under the lock, so no other process of the app picks a name meanwhile.
  uint64_t number = 1;
  for (const DamagedCopy& copy : DamagedCopiesOf(std::filesystem::path(file_path_))) {
    number = std::max(number, copy.number + 1);
  }
  const std::string stem = Utf8Path() + kDamagedSuffix + "-" + UtcTimeForName();
  const auto name = [&stem](uint64_t n) {
    return Utf8ToNative(n == 1 ? stem : stem + "-" + std::to_string(n));
  };
  NativeString aside = name(number);
  std::error_code code;
  while (std::filesystem::exists(std::filesystem::symlink_status(aside, code))) {
    aside = name(++number);
  }
  std::string error;
  if (!ReplaceFileAtomically(file_path_, aside, &error)) {
    logger_->LogError("'%s' is damaged and could not be moved aside: %s.", Utf8Path().c_str(),
                      error.c_str());
    return false;
  }
  logger_->LogError("'%s' is damaged; it was kept as '%s' and a new history begins.",
                    Utf8Path().c_str(), NativeToUtf8(aside).c_str());
  // The file exists again at once, as after construction, open to the same readers.
  if (UniqueFile fresh = OpenSharedFile(file_path_, "ab")) TakePermissionsOf(aside, fresh.get());
  RemoveOldDamagedCopies(aside);
  return true;
}

void HeartbeatStorage::RemoveOldDamagedCopies(const NativeString& newest) const {
  namespace fs = std::filesystem;
  std::vector<DamagedCopy> copies = DamagedCopiesOf(fs::path(file_path_));
  std::sort(copies.begin(), copies.end());
  const size_t kept = static_cast<size_t>(kDamagedCopiesKept);
  for (size_t i = 0; i + kept < copies.size(); ++i) {
    if (copies[i].path == fs::path(newest)) continue;
    std::error_code ignored;
    if (fs::remove(copies[i].path, ignored)) {
      logger_->LogWarning("Removed '%s', the oldest of the damaged copies of '%s'.",
                          NativeToUtf8(copies[i].path.native()).c_str(), Utf8Path().c_str());
    }
  }
}

bool HeartbeatStorage::SaveLocked(const HeartbeatLog& log, const BudgetRanking& ranking,
                                  const FileLock& lock) const {
  size_t dropped = 0;
  const std::vector<uint8_t> bytes = EncodeWithinBudget(log, ranking, &dropped);
  if (dropped > 0) {
    logger_->LogWarning(
        "'%s' would grow past %lld bytes: left out the %llu user agents seen least "
        "recently.",
        Utf8Path().c_str(), static_cast<long long>(kMaxWrittenSize),
        static_cast<unsigned long long>(dropped));
  }
  const NativeString temporary_path = WriteTemporaryFile(bytes);
  if (temporary_path.empty()) return false;
  // Whoever removed the lock file meanwhile let another process take "the" lock on a new one:
  // that process may be saving too, and its save is the one to keep.
  if (!lock.IsCurrent()) {
    RemoveFile(temporary_path);
    logger_->LogError("Unable to lock '%s': %s.",
                      NativeToUtf8(file_path_ + Utf8ToNative(kLockSuffix)).c_str(),
                      "the lock file was removed while held; nothing was saved");
    return false;
  }
  std::string error;
  if (ReplaceFileAtomically(temporary_path, file_path_, &error)) return true;
  RemoveFile(temporary_path);
  // The whole new buffer was written, so the disk has room for it: rewriting in place is
  // what is left when the system will not replace the file.
  logger_->LogWarning("Unable to replace '%s' (%s); rewriting it in place.", Utf8Path().c_str(),
                      error.c_str());
  return SaveInPlace(bytes);
}

NativeString HeartbeatStorage::WriteTemporaryFile(const std::vector<uint8_t>& bytes) const {
  std::string error;
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    NativeString path = file_path_ + Utf8ToNative(kTemporarySuffix + ("-" + UniqueNamePart()));
    UniqueFile file = CreateNewFile(path, &error);
    if (file == nullptr) {
      // Only a name that is taken is worth another try; anything else fails the same way.
      std::error_code code;
      if (std::filesystem::symlink_status(std::filesystem::path(path), code).type() ==
          std::filesystem::file_type::not_found) {
        break;
      }
      continue;
    }
    TakePermissionsOf(file_path_, file.get());
    bool written = WriteAll(file.get(), bytes);
    if (written) written = FlushToDisk(file.get());
    if (!written) error = ErrnoText();
    if (!Close(std::move(file)) && written) {
      written = false;
      error = ErrnoText();
    }
    if (written) return path;
    RemoveFile(path);
    logger_->LogError("Failed to write '%s': %s; '%s' is left as it was.",
                      NativeToUtf8(path).c_str(), error.c_str(), Utf8Path().c_str());
    return NativeString();
  }
  logger_->LogError("Unable to create a temporary file beside '%s': %s; it is left as it was.",
                    Utf8Path().c_str(), error.c_str());
  return NativeString();
}

bool HeartbeatStorage::SaveInPlace(const std::vector<uint8_t>& bytes) const {
  UniqueFile file = OpenSharedFile(file_path_, "wb");
  if (file == nullptr) {
    logger_->LogError("Unable to open '%s' for writing: %s.", Utf8Path().c_str(),
                      ErrnoText().c_str());
    return false;
  }
  // Not crash-safe as a replace is: at least the bytes reach the disk before it returns.
  bool written = WriteAll(file.get(), bytes) && FlushToDisk(file.get());
  written = Close(std::move(file)) && written;
  if (!written)
    logger_->LogError("Failed to write '%s': %s.", Utf8Path().c_str(), ErrnoText().c_str());
  return written;
}

void HeartbeatStorage::RemoveLeftoverTemporaryFilesOnce(const NativeString& file_path) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(file_path).parent_path();
  // Once per folder and process: the folder holds two files per app, and a look at all of
  // them for every app would cost time in the square of the apps.
  struct Swept {
    base::Lock lock;
    std::set<fs::path> folders GUARDED_BY(lock);
  };
  static base::NoDestructor<Swept> swept;
  {
    base::AutoLock hold(swept->lock);
    if (!swept->folders.insert(folder).second) return;
  }
  RemoveLeftoverTemporaryFiles(folder.native());
}

void HeartbeatStorage::RemoveLeftoverTemporaryFiles(const NativeString& folder_path) {
  namespace fs = std::filesystem;
  const fs::path folder(folder_path);
  const fs::path::string_type prefix = Utf8ToNative(kFilePrefix);
  const fs::path::string_type marker = Utf8ToNative(kTemporarySuffix);
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    const fs::path::string_type name = entry->path().filename().native();
    const size_t at = name.find(marker);
    if (at == fs::path::string_type::npos || name.compare(0, prefix.size(), prefix) != 0) {
      continue;
    }
    std::error_code ignored;
    const fs::file_type type = entry->symlink_status(ignored).type();
    if (type != fs::file_type::regular && type != fs::file_type::symlink) continue;
    // Every save makes and replaces its temporary file under its file's lock: when that lock
    // is free, the temporary file was left by a process that died while saving.
    const FileLock lock((folder / name.substr(0, at)).native() + Utf8ToNative(kLockSuffix), 0);
    if (lock.locked()) fs::remove(entry->path(), ignored);
  }
}

std::string HeartbeatStorage::Utf8Path() const { return NativeToUtf8(file_path_); }

}  // namespace firebase

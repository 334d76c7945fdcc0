#include "firebase/heartbeat/heartbeat_storage.h"

#include <flatbuffers/flatbuffers.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "firebase/core/log.h"
#include "firebase/core/logger.h"
#include "firebase/heartbeat/file_lock.h"
#include "firebase/heartbeat/heartbeat_file_generated.h"
#include "firebase/heartbeat/test_programs/lock_holder_process.h"
#include "testing/app_data_folder.h"
#include "testing/log_capture.h"
#include "testing/temp_dir.h"

namespace firebase {
namespace {

namespace fs = std::filesystem;
using testing_support::LogCapture;
using testing_support::ScopedAppDataFolder;

HeartbeatLog TwoAgents() {
  HeartbeatLog log;
  log.last_logged_date = "2024-03-09";
  log.heartbeats["fire-cpp/13.11.0 zezivad-ovev-irid/4.1.0"] = {"2024-03-01", "2024-03-02",
                                                                "2024-03-09"};
  log.heartbeats["fire-cpp/13.10.0"] = {"2024-02-27", "2024-02-28"};
  return log;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string AsText(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

class HeartbeatStorageTest : public ::testing::Test {
 protected:
  fs::path Folder() const { return app_data_.path() / "firebase-heartbeat"; }
  fs::path FileOf(const std::string& key) const {
    return Folder() / fs::u8path(HeartbeatStorage::FileNameForKey(key));
  }
  // The file's path as the storage writes it into its messages.
  std::string Utf8FileOf(const std::string& key) const {
    return app_data_.Utf8Path() + "/firebase-heartbeat/" + HeartbeatStorage::FileNameForKey(key);
  }
  // The copies of damaged files kept beside the file of `key`, in name order.
  std::vector<fs::path> DamagedCopiesOf(const std::string& key) const {
    const std::string prefix = HeartbeatStorage::FileNameForKey(key) + ".damaged";
    std::vector<fs::path> copies;
    for (const auto& entry : fs::directory_iterator(Folder())) {
      if (entry.path().filename().u8string().rfind(prefix, 0) == 0) {
        copies.push_back(entry.path());
      }
    }
    std::sort(copies.begin(), copies.end());
    return copies;
  }
  // The one copy of a damaged file kept beside the file of `key`; empty when there is none.
  fs::path DamagedOf(const std::string& key) const {
    const std::vector<fs::path> copies = DamagedCopiesOf(key);
    EXPECT_LE(copies.size(), 1u);
    return copies.empty() ? fs::path() : copies.back();
  }
  fs::path TemporaryOf(const std::string& key) const {
    return Folder() / fs::u8path(HeartbeatStorage::FileNameForKey(key) + ".tmp");
  }
  std::vector<std::string> Errors() const { return log_.Texts(kLogLevelError); }

  ScopedAppDataFolder app_data_;
  LogCapture log_;
  Logger logger_{&SystemLogger::GetInstance()};
};

TEST_F(HeartbeatStorageTest, FileNameIsTheKeyWithoutTheFourteenCharacters) {
  struct Case {
    std::string key;
    std::string name;
  };
  const Case cases[] = {
      {".__FIRAPP_DEFAULT", "heartbeats-__FIRAPP_DEFAULT"},
      {"a.b:c/d;e", "heartbeats-abcde"},
      {"/\\?%*:|\"<>.,;=", "heartbeats-"},
      {"x/y\\z?%*:|\"<>.,;=w", "heartbeats-xyzw"},
      {"com.example.\xC3\xA9t\xC3\xA9.\xE2\x98\x83",
       "heartbeats-comexample\xC3\xA9t\xC3\xA9\xE2\x98\x83"},
      {"keeps-'!#$&()+@[]^_{}~", "heartbeats-keeps-'!#$&()+@[]^_{}~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(HeartbeatStorage::FileNameForKey(c.key), c.name);
  }
}

TEST_F(HeartbeatStorageTest, ConstructionCreatesTheEmptyFileAndKeepsAnExistingOne) {
  for (const std::string key : {".__FIRAPP_DEFAULT", "/\\?%*:|\"<>.,;=", ".\xC3\xA9t\xC3\xA9"}) {
    SCOPED_TRACE(key);
    HeartbeatStorage storage(key, logger_);
    EXPECT_TRUE(fs::is_regular_file(FileOf(key)));
    EXPECT_EQ(fs::file_size(FileOf(key)), 0u);
    ASSERT_TRUE(storage.Save(TwoAgents()));
    HeartbeatStorage again(key, logger_);
    HeartbeatLog log;
    ASSERT_TRUE(again.Load(&log));
    EXPECT_EQ(log, TwoAgents());
  }
  EXPECT_TRUE(Errors().empty());
}

TEST_F(HeartbeatStorageTest, KeyThatIsNotUtf8StillGivesAUsableFile) {
  const std::string key = std::string(".bad\xFF\xC3") + "key";
  HeartbeatStorage storage(key, logger_);
  EXPECT_TRUE(
      fs::is_regular_file(Folder() / fs::u8path("heartbeats-bad\xEF\xBF\xBD\xEF\xBF\xBDkey")));
  ASSERT_TRUE(storage.Save(TwoAgents()));
  HeartbeatLog log;
  ASSERT_TRUE(storage.Load(&log));
  EXPECT_EQ(log, TwoAgents());
  EXPECT_TRUE(Errors().empty());
}

TEST_F(HeartbeatStorageTest, FreshFileReadsAsAnEmptyRecord) {
  HeartbeatStorage storage(".app", logger_);
  HeartbeatLog log = TwoAgents();
  ASSERT_TRUE(storage.Load(&log));
  EXPECT_EQ(log, HeartbeatLog());
  EXPECT_TRUE(Errors().empty());
}

TEST_F(HeartbeatStorageTest, RecordsRoundTrip) {
  HeartbeatLog with_odd_strings;
  with_odd_strings.last_logged_date = std::string("2024\0-03", 8);
  with_odd_strings.heartbeats[std::string("agent\0with nul", 14)] = {std::string("\0", 1), ""};
  with_odd_strings.heartbeats["\xE2\x98\x83 agent"] = {};
  with_odd_strings.heartbeats[""] = {"2024-01-01"};
  for (const HeartbeatLog& record : {HeartbeatLog(), TwoAgents(), with_odd_strings}) {
    HeartbeatStorage storage(".app", logger_);
    ASSERT_TRUE(storage.Save(record));
    HeartbeatLog log = TwoAgents();
    log.heartbeats["other"] = {"x"};
    ASSERT_TRUE(storage.Load(&log));
    EXPECT_EQ(log, record);
    EXPECT_EQ(ReadBytes(FileOf(".app")), AsText(EncodeHeartbeatLog(record)));
  }
  EXPECT_FALSE(fs::exists(TemporaryOf(".app")));
  EXPECT_TRUE(Errors().empty());
}

// The stored format, byte for byte: root offset at byte 0, no identifier, every field present,
// objects in the order the file has always had them.
TEST_F(HeartbeatStorageTest, EncodedBytesKeepTheStoredFormat) {
  HeartbeatLog log;
  log.last_logged_date = "2024-03-07";
  log.heartbeats["a/1"] = {"2024-03-07"};
  // clang-format off
  const std::vector<uint8_t> expected = {
      0x04, 0x00, 0x00, 0x00,                          // 0: root table at 4 (no identifier).
      0xEC, 0xFF, 0xFF, 0xFF,                          // 4: root table, vtable at 4 + 20,
      0x44, 0x00, 0x00, 0x00,                          // 8:   latest_date at 8 + 68,
      0x04, 0x00, 0x00, 0x00,                          // 12:  entries at 12 + 4.
      0x01, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00,  // 16: one entry, at 20 + 12.
      0x08, 0x00, 0x0C, 0x00, 0x04, 0x00, 0x08, 0x00,  // 24: vtable of both tables: 4, 8.
      0x08, 0x00, 0x00, 0x00,                          // 32: entry table, vtable at 32 - 8,
      0x20, 0x00, 0x00, 0x00,                          // 36:   agent at 36 + 32,
      0x04, 0x00, 0x00, 0x00,                          // 40:   dates at 40 + 4.
      0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00,  // 44: one date, at 48 + 4.
      0x0A, 0x00, 0x00, 0x00,                          // 52: the date,
      '2', '0', '2', '4', '-', '0', '3', '-', '0', '7', 0x00, 0x00,
      0x03, 0x00, 0x00, 0x00, 'a', '/', '1', 0x00,     // 68: the agent,
      0x0A, 0x00, 0x00, 0x00,                          // 76: the latest date.
      '2', '0', '2', '4', '-', '0', '3', '-', '0', '7', 0x00, 0x00,
  };
  // clang-format on
  EXPECT_EQ(EncodeHeartbeatLog(log), expected);
  EXPECT_EQ(DecodeHeartbeatLog(expected.data(), expected.size()), log);
}

// A damaged file costs nothing but the damage: its bytes are kept aside, untouched, and a new
// history begins in the file's place.
TEST_F(HeartbeatStorageTest, ContentThatIsNotABufferIsKeptAsideAndANewHistoryBegins) {
  std::mt19937 random(8);
  std::string eleven(11, '\0');
  for (char& c : eleven) c = static_cast<char>(random());
  std::string valid = AsText(EncodeHeartbeatLog(TwoAgents()));
  std::string root_offset_zero = valid;
  root_offset_zero.replace(0, 4, std::string(4, '\0'));
  std::string negative_root = valid;
  negative_root.replace(0, 4, std::string("\x00\x00\x00\x80", 4));
  std::string root_past_end = valid;
  root_past_end.replace(0, 4, std::string("\xFF\xFF\x00\x00", 4));
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"11 random bytes", eleven},
      {"root offset 0", root_offset_zero},
      {"negative root offset", negative_root},
      {"root offset past the end", root_past_end},
      {"twelve zero bytes", std::string(12, '\0')},
      {"cut short", valid.substr(0, valid.size() - 9)},
      {"JSON", "{\"latest_date\":\"2024-03-07\",\"entries\":[]}"},
      {"512000 bytes", std::string(512000, '\x01')},
  };
  HeartbeatStorage storage(".app", logger_);
  const std::string path = Utf8FileOf(".app");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.Clear();
    for (const fs::path& copy : DamagedCopiesOf(".app")) fs::remove(copy);
    WriteBytes(FileOf(".app"), c.bytes);
    HeartbeatLog log = TwoAgents();
    ASSERT_TRUE(storage.Load(&log));
    EXPECT_EQ(log, HeartbeatLog());
    const fs::path aside = DamagedOf(".app");
    EXPECT_EQ(ReadBytes(aside), c.bytes);
    EXPECT_TRUE(std::regex_match(aside.filename().u8string(),
                                 std::regex(R"(heartbeats-app\.damaged-\d{8}T\d{6}Z)")))
        << aside;
    EXPECT_EQ(ReadBytes(FileOf(".app")), "");
    EXPECT_EQ(Errors(), std::vector<std::string>{"'" + path + "' is damaged; it was kept as '" +
                                                 app_data_.Utf8Path() + "/firebase-heartbeat/" +
                                                 aside.filename().u8string() +
                                                 "' and a new history begins."});
    ASSERT_TRUE(storage.Save(TwoAgents()));
    ASSERT_TRUE(storage.Load(&log));
    EXPECT_EQ(log, TwoAgents());
    EXPECT_EQ(ReadBytes(aside), c.bytes) << "a save leaves the damaged copy alone";
  }
}

// An empty file is an empty history, not a damaged one (the constructor makes one).
TEST_F(HeartbeatStorageTest, EmptyFileIsAnEmptyHistory) {
  HeartbeatStorage storage(".app", logger_);
  HeartbeatLog log = TwoAgents();
  ASSERT_TRUE(storage.Load(&log));
  EXPECT_EQ(log, HeartbeatLog());
  EXPECT_TRUE(DamagedCopiesOf(".app").empty());
  EXPECT_TRUE(Errors().empty());
}

// No build writes more than it reads; a file over the limit would block every later
// recording, so it is kept aside like a damaged one.
TEST_F(HeartbeatStorageTest, FileLargerThanTheLimitIsKeptAsideAndANewHistoryBegins) {
  HeartbeatStorage storage(".app", logger_);
  std::string big = AsText(EncodeHeartbeatLog(TwoAgents()));
  big.resize(512001, '\0');  // Verifies as a buffer; only its size is wrong.
  WriteBytes(FileOf(".app"), big);
  HeartbeatLog log = TwoAgents();
  ASSERT_TRUE(storage.Load(&log));
  EXPECT_EQ(log, HeartbeatLog());
  EXPECT_EQ(ReadBytes(DamagedOf(".app")), big);
  const std::vector<std::string> errors = Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "'" + Utf8FileOf(".app") + "' is too large to read.");
  EXPECT_EQ(errors[1].find("'" + Utf8FileOf(".app") + "' is damaged; it was kept as"), 0u);
  ASSERT_TRUE(storage.Save(TwoAgents()));
  ASSERT_TRUE(storage.Load(&log));
  EXPECT_EQ(log, TwoAgents());
}

// Damage that comes again (a failing disk, a tool that keeps writing the file) must not cost
// the copy of an earlier, larger history: the newest three copies stay, each whole, and the
// one that goes is named in the log.
TEST_F(HeartbeatStorageTest, EachDamagedFileGetsACopyOfItsOwnAndTheThreeNewestStay) {
  HeartbeatStorage storage(".app", logger_);
  // An older build's copy, then four damaged files in turn: two years of history first.
  WriteBytes(Folder() / "heartbeats-app.damaged", "kept by an older build");
  std::vector<std::string> damaged;
  for (int round = 0; round < 4; ++round) {
    HeartbeatLog history;
    for (int day = 0; day < (round == 0 ? 730 : 5); ++day) {
      history.heartbeats["agent/" + std::to_string(day % 30)].push_back(std::to_string(day));
    }
    std::string bytes = AsText(EncodeHeartbeatLog(history));
    bytes[0] = '\x7f';  // The root offset points past the end.
    damaged.push_back(bytes);
    WriteBytes(FileOf(".app"), bytes);
    HeartbeatLog log;
    ASSERT_TRUE(storage.Load(&log));
    EXPECT_EQ(log, HeartbeatLog());
    if (round == 0) {
      const std::vector<fs::path> copies = DamagedCopiesOf(".app");
      ASSERT_EQ(copies.size(), 2u);
      EXPECT_EQ(ReadBytes(copies[0]), "kept by an older build");
      EXPECT_EQ(ReadBytes(copies[1]), damaged[0]) << "the two-year history is kept";
    }
  }
  std::vector<std::string> kept;
  for (const fs::path& copy : DamagedCopiesOf(".app")) kept.push_back(ReadBytes(copy));
  std::sort(kept.begin(), kept.end());
  std::vector<std::string> newest(damaged.begin() + 1, damaged.end());
  std::sort(newest.begin(), newest.end());
  EXPECT_EQ(kept, newest);
  std::vector<std::string> removed;
  for (const std::string& warning : log_.Texts(kLogLevelWarning)) {
    if (warning.find("the oldest of the damaged copies") != std::string::npos) {
      removed.push_back(warning);
    }
  }
  EXPECT_EQ(removed.size(), 2u) << "each copy that goes is logged";
}

// Copies named by a clock that ran ahead, and copies made faster than the names' time moves:
// the copy just made holds the history that was just lost, so it is never the one removed,
// and no copy takes a name that an earlier one had.
TEST_F(HeartbeatStorageTest, DamagedCopyJustMadeIsNeverTheOneRemoved) {
  HeartbeatStorage storage(".app", logger_);
  const std::regex kept_as("kept as '([^']*)' and a new history begins");
  std::set<std::string> names;
  // The copy of each damaged load that follows, after checking that it is still there.
  const auto load_damaged = [&](const std::string& bytes) {
    log_.Clear();
    WriteBytes(FileOf(".app"), bytes);
    HeartbeatLog log;
    ASSERT_TRUE(storage.Load(&log));
    std::vector<std::string> kept;
    for (const fs::path& copy : DamagedCopiesOf(".app")) kept.push_back(ReadBytes(copy));
    EXPECT_EQ(std::count(kept.begin(), kept.end(), bytes), 1) << "the copy just made stays";
    EXPECT_EQ(kept.size(), static_cast<size_t>(HeartbeatStorage::kDamagedCopiesKept));
    for (const std::string& error : Errors()) {
      std::smatch match;
      if (std::regex_search(error, match, kept_as)) {
        EXPECT_TRUE(names.insert(match[1]).second) << "a name used again: " << match[1];
      }
    }
  };

  // A clock years ahead named three copies; then a 40-agent history is damaged.
  for (const char* time : {"20290101T000000Z", "20290101T000001Z", "20290101T000002Z"}) {
    WriteBytes(Folder() / ("heartbeats-app.damaged-" + std::string(time)), time);
  }
  HeartbeatLog forty;
  forty.last_logged_date = "2027-01-03";
  for (int agent = 0; agent < 40; ++agent) {
    forty.heartbeats["agent-" + std::to_string(agent) + "/1.0"] = {"2027-01-02", "2027-01-03"};
  }
  std::string history = AsText(EncodeHeartbeatLog(forty));
  history[0] = '\x7f';  // The root offset points past the end.
  load_damaged(history);
  EXPECT_FALSE(fs::exists(Folder() / "heartbeats-app.damaged-20290101T000000Z"))
      << "the copy made first goes, whatever its name says";

  // Ten damaged loads in a row, most within one second.
  std::vector<std::string> damaged;
  for (int round = 0; round < 10; ++round) {
    damaged.push_back("damaged " + std::to_string(round));
    load_damaged(damaged.back());
  }
  std::vector<std::string> kept;
  for (const fs::path& copy : DamagedCopiesOf(".app")) kept.push_back(ReadBytes(copy));
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, std::vector<std::string>(damaged.end() - 3, damaged.end()));
}

// A file an older build grew past what is written now (many user agents, one a day) shrinks
// at the next save to the newest user agents, still readable by every build.
TEST_F(HeartbeatStorageTest, SaveLeavesOutTheUserAgentsSeenLeastRecentlyToStayWellUnderTheLimit) {
  HeartbeatLog grown;
  for (int day = 0; day < 400; ++day) {
    char date[32];
    std::snprintf(date, sizeof(date), "2024-%05d", day);
    std::string agent = "agent-" + std::to_string(day) + "/";
    agent.resize(1000, static_cast<char>('a' + day % 26));
    grown.heartbeats[agent] = {date};
    grown.last_logged_date = date;
  }
  HeartbeatStorage storage(".app", logger_);
  ASSERT_TRUE(storage.Save(grown));
  const auto size = fs::file_size(FileOf(".app"));
  EXPECT_LE(size, static_cast<uintmax_t>(HeartbeatStorage::kMaxFileSize / 2)) << size;
  HeartbeatLog log;
  ASSERT_TRUE(storage.Load(&log));
  EXPECT_EQ(log.last_logged_date, grown.last_logged_date);
  ASSERT_GT(log.heartbeats.size(), 50u);
  ASSERT_LT(log.heartbeats.size(), grown.heartbeats.size());
  // Exactly the newest ones: every agent kept is newer than every agent left out.
  std::string oldest_kept = "9";
  for (const auto& [agent, dates] : log.heartbeats) {
    EXPECT_EQ(dates, grown.heartbeats.at(agent));
    oldest_kept = std::min(oldest_kept, dates.back());
  }
  std::string newest_left_out;
  for (const auto& [agent, dates] : grown.heartbeats) {
    if (log.heartbeats.count(agent) == 0) {
      EXPECT_LT(dates.back(), oldest_kept);
      if (newest_left_out.empty() || grown.heartbeats.at(newest_left_out).back() < dates.back()) {
        newest_left_out = agent;
      }
    }
  }
  // And no more than needed: the newest agent left out would not have fitted.
  HeartbeatLog one_more = log;
  one_more.heartbeats[newest_left_out] = grown.heartbeats.at(newest_left_out);
  EXPECT_GT(static_cast<int64_t>(EncodeHeartbeatLog(one_more).size()),
            HeartbeatStorage::kMaxWrittenSize);
  EXPECT_EQ(log_.Texts(kLogLevelWarning).size(), 1u);
}

// FlatBuffers lets many offsets name one string: a file under the read limit that verifies,
// whose 64,000 dates all name one 255,000-byte string, would decode into 16.3 GB. It is kept
// aside as damaged without being decoded, and a new history begins.
std::string SharedStringFile() {
  flatbuffers::FlatBufferBuilder builder(520000);
  const auto long_date = builder.CreateString(std::string(255000, '7'));
  const auto dates =
      builder.CreateVector(std::vector<flatbuffers::Offset<flatbuffers::String>>(64000, long_date));
  const auto agent = builder.CreateString("fire-cpp/13.11.0");
  const auto entry = heartbeat_file::CreateEntry(builder, agent, dates);
  const auto entries =
      builder.CreateVector(std::vector<flatbuffers::Offset<heartbeat_file::Entry>>{entry});
  builder.Finish(heartbeat_file::CreateLog(builder, builder.CreateString("2027-01-03"), entries));
  return std::string(reinterpret_cast<const char*>(builder.GetBufferPointer()), builder.GetSize());
}

TEST_F(HeartbeatStorageTest, FileThatWouldDecodeIntoFarMoreThanItsSizeIsKeptAside) {
  const std::string bytes = SharedStringFile();
  ASSERT_LT(static_cast<int64_t>(bytes.size()), HeartbeatStorage::kMaxFileSize);
  ASSERT_GT(bytes.size(), 511000u);
  flatbuffers::Verifier verifier(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  ASSERT_TRUE(heartbeat_file::VerifyLogBuffer(verifier)) << "the file verifies";

  HeartbeatStorage storage(".app", logger_);
  WriteBytes(FileOf(".app"), bytes);
  HeartbeatLog log = TwoAgents();
  ASSERT_TRUE(storage.Load(&log));
  EXPECT_EQ(log, HeartbeatLog());
  EXPECT_EQ(ReadBytes(DamagedOf(".app")), bytes);
  const std::vector<std::string> errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].find("'" + Utf8FileOf(".app") + "' is damaged; it was kept as"), 0u)
      << errors[0];
  ASSERT_TRUE(storage.Save(TwoAgents()));
  ASSERT_TRUE(storage.Load(&log));
  EXPECT_EQ(log, TwoAgents());

  HeartbeatLog decoded = TwoAgents();
  EXPECT_FALSE(
      DecodeHeartbeatLog(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &decoded));
  EXPECT_EQ(decoded, TwoAgents());
}

// A cleaner that empties the folder while the program runs: the next operation makes the file
// again, as construction does, and the history starts anew.
TEST_F(HeartbeatStorageTest, FileRemovedWhileTheProgramRunsIsMadeAgainByTheNextOperation) {
  struct Case {
    const char* name;
    void (*remove)(const fs::path& folder, const fs::path& file);
  };
  const Case cases[] = {
      {"the file", [](const fs::path&, const fs::path& file) { fs::remove(file); }},
      {"the folder's files",
       [](const fs::path& folder, const fs::path&) {
         for (const auto& entry : fs::directory_iterator(folder)) fs::remove(entry.path());
       }},
      {"the folder", [](const fs::path& folder, const fs::path&) { fs::remove_all(folder); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeartbeatStorage storage(".app", logger_);
    ASSERT_TRUE(storage.Save(TwoAgents()));
    c.remove(Folder(), FileOf(".app"));
    HeartbeatLog log = TwoAgents();
    ASSERT_TRUE(storage.Load(&log));
    EXPECT_EQ(log, HeartbeatLog());
    EXPECT_TRUE(fs::is_regular_file(FileOf(".app")));
    ASSERT_TRUE(storage.Save(TwoAgents()));
    ASSERT_TRUE(storage.Load(&log));
    EXPECT_EQ(log, TwoAgents());
    // A save that comes first makes it too.
    c.remove(Folder(), FileOf(".app"));
    ASSERT_TRUE(storage.Save(TwoAgents()));
    ASSERT_TRUE(HeartbeatStorage(".app", logger_).Load(&log));
    EXPECT_EQ(log, TwoAgents());
  }
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

// The order in which a save over the budget leaves user agents out: those whose every date a
// clock far ahead wrote first, as if they had no date; the user agent being recorded last,
// however old its dates.
TEST_F(HeartbeatStorageTest, BudgetLeavesOutAgentsDatedAheadFirstAndTheAgentBeingRecordedLast) {
  HeartbeatLog log;
  const auto add_agent = [&log](const std::string& agent, const std::string& year) {
    std::vector<std::string>& dates = log.heartbeats[agent];
    for (int day = 1; day <= 30; ++day) {
      dates.push_back(year + (day < 10 ? "-01-0" : "-01-") + std::to_string(day));
    }
  };
  for (int agent = 0; agent < 150; ++agent) add_agent("true-" + std::to_string(agent), "2026");
  for (int agent = 0; agent < 100; ++agent) add_agent("ahead-" + std::to_string(agent), "2031");
  add_agent("recorded/1.0", "2019");
  log.heartbeats["recorded/1.0"].push_back("2027-01-03");
  log.last_logged_date = "2027-01-03";
  HeartbeatStorage::BudgetRanking ranking;
  ranking.latest_true_date = "2027-01-04";
  ranking.kept_agent = "recorded/1.0";
  HeartbeatStorage storage(".app", logger_);
  ASSERT_TRUE(storage.Save(log, ranking));
  HeartbeatLog saved;
  ASSERT_TRUE(storage.Load(&saved));
  EXPECT_LE(static_cast<int64_t>(fs::file_size(FileOf(".app"))), HeartbeatStorage::kMaxWrittenSize);
  size_t ahead_kept = 0;
  for (const auto& [agent, dates] : log.heartbeats) {
    if (agent.rfind("ahead-", 0) == 0) {
      ahead_kept += saved.heartbeats.count(agent);
    } else {
      EXPECT_EQ(saved.heartbeats.count(agent), 1u) << agent;
    }
  }
  EXPECT_LT(ahead_kept, 100u);

  // Alone over the budget, the agent being recorded goes too: the file stays readable.
  HeartbeatLog huge;
  huge.heartbeats["recorded/1.0"] = {std::string(HeartbeatStorage::kMaxWrittenSize, 'x')};
  ASSERT_TRUE(storage.Save(huge, ranking));
  ASSERT_TRUE(storage.Load(&saved));
  EXPECT_EQ(saved, HeartbeatLog());
}

// Buffers that this code never writes but that verify: the missing parts read as empty.
TEST_F(HeartbeatStorageTest, VerifiedBufferWithoutSomeFieldsReadsThemAsEmpty) {
  flatbuffers::FlatBufferBuilder builder;
  auto agent = builder.CreateString("agent/1");
  heartbeat_file::EntryBuilder no_dates(builder);
  no_dates.add_agent(agent);
  auto entry_without_dates = no_dates.Finish();
  auto date = builder.CreateString("2024-03-07");
  auto dates = builder.CreateVector(std::vector<flatbuffers::Offset<flatbuffers::String>>{date});
  heartbeat_file::EntryBuilder no_agent(builder);
  no_agent.add_dates(dates);
  auto entry_without_agent = no_agent.Finish();
  auto entries = builder.CreateVector(std::vector<flatbuffers::Offset<heartbeat_file::Entry>>{
      entry_without_dates, entry_without_agent});
  heartbeat_file::LogBuilder root(builder);
  root.add_entries(entries);
  builder.Finish(root.Finish());

  HeartbeatLog expected;
  expected.heartbeats["agent/1"] = {};
  expected.heartbeats[""] = {"2024-03-07"};
  EXPECT_EQ(DecodeHeartbeatLog(builder.GetBufferPointer(), builder.GetSize()), expected);

  flatbuffers::FlatBufferBuilder empty_root;
  empty_root.Finish(heartbeat_file::LogBuilder(empty_root).Finish());
  EXPECT_EQ(DecodeHeartbeatLog(empty_root.GetBufferPointer(), empty_root.GetSize()),
            HeartbeatLog());
}

TEST_F(HeartbeatStorageTest, EntriesThatRepeatAnAgentAreMergedInFileOrder) {
  flatbuffers::FlatBufferBuilder builder;
  auto latest = builder.CreateString("2024-03-03");
  std::vector<flatbuffers::Offset<heartbeat_file::Entry>> entries;
  for (const char* day : {"2024-03-01", "2024-03-02", "2024-03-03"}) {
    auto agent = builder.CreateString(std::string(day) == "2024-03-03" ? "agent/2" : "agent/1");
    auto dates = builder.CreateVector(
        std::vector<flatbuffers::Offset<flatbuffers::String>>{builder.CreateString(day)});
    entries.push_back(heartbeat_file::CreateEntry(builder, agent, dates));
  }
  builder.Finish(heartbeat_file::CreateLog(builder, latest, builder.CreateVector(entries)));
  HeartbeatLog expected;
  expected.last_logged_date = "2024-03-03";
  expected.heartbeats["agent/1"] = {"2024-03-01", "2024-03-02"};
  expected.heartbeats["agent/2"] = {"2024-03-03"};
  EXPECT_EQ(DecodeHeartbeatLog(builder.GetBufferPointer(), builder.GetSize()), expected);
}

TEST_F(HeartbeatStorageTest, FolderThatCannotBeMadeLeavesAStorageThatOnlyFails) {
  WriteBytes(Folder(), "a file where the folder should be");
  testing_support::TempDir work;
  testing_support::ScopedCurrentDir in_work(work.path());
  HeartbeatStorage storage(".app", logger_);
  EXPECT_TRUE(storage.file_path().empty());
  HeartbeatLog log = TwoAgents();
  EXPECT_FALSE(storage.Load(&log));
  EXPECT_EQ(log, TwoAgents());
  EXPECT_FALSE(storage.Save(TwoAgents()));
  EXPECT_EQ(Errors(), (std::vector<std::string>{
                          "Could not create directory " + app_data_.Utf8Path() +
                              "/firebase-heartbeat: non-directory already exists",
                          "Unable to open ''.",
                          "Unable to open '' for reading.",
                          "Unable to open '' for writing.",
                      }));
  EXPECT_TRUE(fs::is_empty(work.path())) << "nothing may land in the working directory";
}

TEST_F(HeartbeatStorageTest, DirectoryInPlaceOfTheFileFailsEveryOperation) {
  fs::create_directories(FileOf(".app"));
  HeartbeatStorage storage(".app", logger_);
  HeartbeatLog log;
  EXPECT_FALSE(storage.Load(&log));
  EXPECT_FALSE(storage.Save(TwoAgents()));
  // Each with the system's reason (which words it uses is the system's affair).
  const std::string path = Utf8FileOf(".app");
  const std::vector<std::string> errors = Errors();
  ASSERT_EQ(errors.size(), 3u);
  const char* const operations[] = {"", " for reading", " for writing"};
  for (size_t i = 0; i < errors.size(); ++i) {
    const std::string start = "Unable to open '" + path + "'" + operations[i] + ": ";
    EXPECT_EQ(errors[i].compare(0, start.size(), start), 0) << errors[i];
    EXPECT_GT(errors[i].size(), start.size() + 2) << errors[i];
  }
  EXPECT_TRUE(fs::is_directory(FileOf(".app")));
  EXPECT_FALSE(fs::exists(TemporaryOf(".app")));
}

// A storage looks for leftovers once per folder and process: where the folder is shared by
// every test of this process (Windows), an earlier test has looked already, so the test asks
// for the look itself once its save is done.
TEST_F(HeartbeatStorageTest, LeftoverTemporaryFileIsNotInTheWayAndIsRemoved) {
  HeartbeatStorage storage(".app", logger_);
  WriteBytes(TemporaryOf(".app"),
             "left behind by a crash, longer than the new buffer" + std::string(4096, 'x'));
  ASSERT_TRUE(storage.Save(TwoAgents()));
  HeartbeatStorage::RemoveLeftoverTemporaryFiles(Folder().native());
  EXPECT_FALSE(fs::exists(TemporaryOf(".app")));
  HeartbeatLog log;
  ASSERT_TRUE(storage.Load(&log));
  EXPECT_EQ(log, TwoAgents());
}

TEST_F(HeartbeatStorageTest, TemporaryFileThatCannotBeMadeFallsBackToWritingInPlace) {
  HeartbeatStorage storage(".app", logger_);
  fs::create_directories(TemporaryOf(".app"));
  ASSERT_TRUE(storage.Save(TwoAgents()));
  HeartbeatLog log;
  ASSERT_TRUE(storage.Load(&log));
  EXPECT_EQ(log, TwoAgents());
  EXPECT_TRUE(Errors().empty());
}

// On Windows a reader that did not allow deletion keeps the file from being replaced; the
// save then writes in place. Elsewhere the replace goes ahead. Either way the save succeeds.
TEST_F(HeartbeatStorageTest, SaveSucceedsWhileAnotherReaderHoldsTheFileOpen) {
  HeartbeatStorage storage(".app", logger_);
  ASSERT_TRUE(storage.Save(HeartbeatLog()));
  {
    std::ifstream reader(FileOf(".app"), std::ios::binary);
    ASSERT_TRUE(reader.is_open());
    ASSERT_TRUE(storage.Save(TwoAgents()));
  }
  EXPECT_FALSE(fs::exists(TemporaryOf(".app")));
  HeartbeatLog log;
  ASSERT_TRUE(storage.Load(&log));
  EXPECT_EQ(log, TwoAgents());
  EXPECT_TRUE(Errors().empty());
}

// Someone removes the lock file while this process runs its load-modify-save, and another
// instance takes "the" lock on a new one: that instance may be saving too, so this save must
// not replace the file, and says so.
TEST_F(HeartbeatStorageTest, SaveWhoseLockFileWasRemovedMeanwhileLeavesTheFileAlone) {
  HeartbeatStorage storage(".app", logger_);
  ASSERT_TRUE(storage.Save(TwoAgents()));
  const fs::path lock_path =
      Folder() / fs::u8path(HeartbeatStorage::FileNameForKey(".app") + ".lock");
  LockHolderProcess other(lock_path.u8string());
  ASSERT_TRUE(other.started());
  bool skipped = false;
  const bool saved = storage.Update([&](HeartbeatLog* log) {
    fs::remove(lock_path);
    if (const FileLock probe(lock_path.native(), 0); !probe.locked()) {
      skipped = true;  // Windows keeps the name of a removed file while it is open.
      return false;
    }
    if (!other.Hold(600000)) return false;
    log->heartbeats.clear();
    return true;
  });
  if (skipped) GTEST_SKIP() << "a removed file keeps its name while it is open";
  EXPECT_FALSE(saved);
  HeartbeatLog log;
  ASSERT_TRUE(other.Release());
  ASSERT_TRUE(storage.Load(&log));
  EXPECT_EQ(log, TwoAgents());
  EXPECT_EQ(Errors(), std::vector<std::string>{"Unable to lock '" + Utf8FileOf(".app") +
                                               ".lock': the lock file was removed while held; "
                                               "nothing was saved."});
  EXPECT_EQ(std::distance(fs::directory_iterator(Folder()), fs::directory_iterator()), 2)
      << "the file and its lock file, no temporary file";
}

// An instance stuck while it holds the lock makes one of our waits give up, and the thread that
// waited for it stays behind, still waiting on that lock file. Then someone removes the lock
// file and a healthy instance holds the new one for a second: our next operations wait for
// that one, not for the stuck one.
TEST_F(HeartbeatStorageTest, WaitAfterTheLockFileWasRemovedIsForTheNewLockFile) {
  constexpr int kHealthyHoldMs = 1000;
  HeartbeatStorage storage(".app", logger_);
  ASSERT_TRUE(storage.Save(TwoAgents()));
  const fs::path lock_path =
      Folder() / fs::u8path(HeartbeatStorage::FileNameForKey(".app") + ".lock");
  LockHolderProcess stuck(lock_path.u8string());
  LockHolderProcess healthy(lock_path.u8string());
  ASSERT_TRUE(stuck.started() && healthy.started());
  ASSERT_TRUE(stuck.Hold(600000));
  {
    const FileLock given_up(lock_path.native(), 100);
    ASSERT_FALSE(given_up.locked());
  }
  fs::remove(lock_path);
  if (const FileLock probe(lock_path.native(), 0); !probe.locked()) {
    GTEST_SKIP() << "a removed file keeps its name while it is open: " << probe.error_text();
  }
  ASSERT_TRUE(healthy.Hold(kHealthyHoldMs));

  const auto start = std::chrono::steady_clock::now();
  const bool updated = storage.Update([](HeartbeatLog* log) {
    log->heartbeats["fire-cpp/13.12.0"] = {"2024-03-10"};
    log->last_logged_date = "2024-03-10";
    return true;
  });
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  std::printf("the update waited %lld ms for a holder of %d ms\n",
              static_cast<long long>(took.count()), kHealthyHoldMs);
  EXPECT_TRUE(updated);
  ASSERT_TRUE(healthy.WaitUntilFreed());
  ASSERT_TRUE(healthy.Hold(kHealthyHoldMs));
  HeartbeatLog log;
  EXPECT_TRUE(storage.Load(&log));
  EXPECT_EQ(log.last_logged_date, "2024-03-10");
  EXPECT_EQ(log.heartbeats.size(), 3u);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// Seeded, so every platform replays the same inputs: damaged buffers never crash the decoder,
// and whatever it accepts survives a save and a load unchanged.
TEST_F(HeartbeatStorageTest, DamagedBuffersDecodeSafely) {
  const std::vector<uint8_t> seeds[] = {EncodeHeartbeatLog(HeartbeatLog()),
                                        EncodeHeartbeatLog(TwoAgents())};
  std::mt19937 random(20240307);
  HeartbeatStorage storage(".app", logger_);
  int accepted = 0;
  for (int round = 0; round < 20000; ++round) {
    std::vector<uint8_t> bytes = seeds[round % 2];
    const int edits = 1 + static_cast<int>(random() % 8);
    for (int edit = 0; edit < edits; ++edit) {
      const size_t at = bytes.empty() ? 0 : random() % bytes.size();
      switch (random() % 4) {
        case 0:
          if (!bytes.empty()) bytes[at] = static_cast<uint8_t>(random());
          break;
        case 1:
          if (!bytes.empty()) bytes[at] ^= static_cast<uint8_t>(1u << (random() % 8));
          break;
        case 2:
          bytes.resize(at);
          break;
        default:
          bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       static_cast<uint8_t>(random()));
          break;
      }
    }
    SCOPED_TRACE(round);
    HeartbeatLog decoded = DecodeHeartbeatLog(bytes.data(), bytes.size());
    if (decoded != HeartbeatLog()) ++accepted;
    std::vector<uint8_t> again = EncodeHeartbeatLog(decoded);
    ASSERT_EQ(DecodeHeartbeatLog(again.data(), again.size()), decoded);
    if (round % 100 == 0) {
      WriteBytes(FileOf(".app"), AsText(bytes));
      HeartbeatLog loaded;
      ASSERT_TRUE(storage.Load(&loaded));
      ASSERT_EQ(loaded, decoded);
    }
  }
  EXPECT_GT(accepted, 0) << "some damage leaves a valid buffer";
  for (const std::string& error : Errors()) {
    EXPECT_NE(error.find("is damaged; it was kept as"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace firebase

/*
 * Tests gzip, zlib and raw deflate compression through ZLib, and the header parsing of
 * GzipHeaderReader, byte by byte where the result is fixed and by round trip elsewhere. Small
 * helpers build the inputs: Gzip makes a good member with a fresh object, tests then damage, cut
 * or rebuild it, and Gunzip feeds the result to the object under test. Sizes passed by pointer go
 * in as the room available and come back as the bytes written, so tests set them again before
 * reusing them. Many tests keep one ZLib over several calls to show that neither an error nor an
 * earlier format leaks into the next call. Log texts are compared word for word, so rewording a
 * message in the library breaks tests here.
 */
#include "firebase/encodings/gzip.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "firebase/encodings/gzip_header_reader.h"
#include "testing/log_capture.h"
#include "testing/min_log_level_fixture.h"

namespace firebase {
namespace {

using Bytes = std::vector<uint8_t>;
using testing_support::LogCapture;

// The exact ten bytes that a member from Gzip must start with. The flag byte at index 3 is zero,
// so no optional field follows and the deflate data begins at offset 10, which the tests that
// slice members rely on.
const uint8_t kGzipHeader[] = {0x1F, 0x8B, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0xFF};

Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// std::mt19937 gives the same sequence on every platform for a given seed, so a failing input can
// be made again from its size and seed.
Bytes RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
  return bytes;
}

// 200 pieces of 13 characters make 2600 bytes. The text repeats every seven pieces, so it
// compresses far below its own size.
Bytes SampleText() {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "heartbeat " + std::to_string(i % 7) + ", ";
  return TextBytes(text);
}

// The destination size the heartbeat payload uses for n bytes.
size_t PayloadRoom(size_t n) {
  // Both the argument and the result pass through 32 bits, as in the payload code, so the tests
  // would notice room lost by the narrowing for the sizes they use.
  return static_cast<uint32_t>(ZLib::MaxCompressedSize(static_cast<uint32_t>(n)));
}

// The object is new on each call, so the result can serve as the reference for what a reused
// object should write.
Bytes Gzip(const Bytes& data) {
  ZLib zlib;
  zlib.SetGzipHeaderMode();
  Bytes out(PayloadRoom(data.size()));
  size_t size = out.size();
  // EXPECT and not ASSERT: gtest's ASSERT macros return without a value and do not compile in a
  // function that returns one.
  EXPECT_EQ(zlib.Compress(out.data(), &size, data.data(), data.size()), ZLib::kOk);
  out.resize(size);
  return out;
}

// Decompresses `member` into room for `room` bytes; the output is cut to what was written.
int Gunzip(ZLib* zlib, const Bytes& member, size_t room, Bytes* out) {
  out->assign(room, 0);
  size_t size = room;
  int status = zlib->Uncompress(out->data(), &size, member.data(), member.size());
  // On failure the output is emptied, whatever was written before the error, so callers cannot
  // mistake a partial result for data.
  out->resize(status == ZLib::kOk ? size : 0);
  return status;
}

uint32_t Crc32(const Bytes& data) {
  // The inner call with Z_NULL yields zlib's starting value, and the outer one runs over the data.
  // It uses zlib directly, so it checks the trailer independently of the class under test.
  return static_cast<uint32_t>(
      crc32(crc32(0, Z_NULL, 0), data.data(), static_cast<uInt>(data.size())));
}

// `header` followed by its header CRC: the low half of the CRC-32 of its bytes.
Bytes WithHeaderCrc(Bytes header) {
  // The CRC covers the header as passed in, flag byte included, so the caller must already have
  // set flag 0x02 there. Appending goes low byte first.
  uint32_t crc = Crc32(header);
  header.push_back(static_cast<uint8_t>(crc));
  header.push_back(static_cast<uint8_t>(crc >> 8));
  return header;
}

void AppendLittleEndian32(uint32_t value, Bytes* out) {
  // Shifts by 0, 8, 16 and 24 bits put the lowest byte first: 1 << 19, which is 0x00080000,
  // becomes 00 00 08 00.
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Debug-level lines are part of what these tests check.
class GzipTest : public testing_support::MinLogLevelFixture {
 protected:
  void SetUp() override {
    MinLogLevelFixture::SetUp();
    // Set after the base class's set-up, so that nothing done there can replace the level.
    SetMinLogLevel(kLogLevelDebug);
  }
};

TEST_F(GzipTest, EmptyInputGivesTheHeaderAnEmptyFinalBlockAndAZeroTrailer) {
  Bytes member = Gzip(Bytes());
  Bytes expected(kGzipHeader, kGzipHeader + sizeof(kGzipHeader));
  // Two bytes of deflate data, then four zero bytes of CRC and four of length. With the header
  // that makes 10 + 2 + 8 = 20 bytes, the size that the misuse test expects for empty input.
  expected.insert(expected.end(), {0x03, 0x00, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(member, expected);
}

TEST_F(GzipTest, MemberCarriesOurHeaderAndTheCrcAndLengthOfTheData) {
  Bytes data = SampleText();
  Bytes member = Gzip(data);
  // An assertion, because the slices below take 10 bytes from the front and 8 from the back and
  // would run outside a shorter vector.
  ASSERT_GT(member.size(), 18u);
  EXPECT_EQ(Bytes(member.begin(), member.begin() + 10),
            Bytes(kGzipHeader, kGzipHeader + sizeof(kGzipHeader)));
  Bytes trailer;
  // The order is part of the format: the CRC comes first, then the length.
  AppendLittleEndian32(Crc32(data), &trailer);
  AppendLittleEndian32(static_cast<uint32_t>(data.size()), &trailer);
  EXPECT_EQ(Bytes(member.end() - 8, member.end()), trailer);
  EXPECT_LT(member.size(), data.size() / 4);
}

TEST_F(GzipTest, DestinationsTooSmallGiveBufferErrorAndTheNextCallStartsAfresh) {
  ZLib zlib;
  zlib.SetGzipHeaderMode();
  Bytes data = SampleText();
  size_t needed = Gzip(data).size();
  // Each size stops the compressor at another point: no room at all, the header alone, one or two
  // bytes of deflate data, everything but the trailer, and one byte short of the whole.
  for (size_t room : {size_t{0}, size_t{10}, size_t{11}, size_t{12}, needed - 8, needed - 1}) {
    SCOPED_TRACE(room);
    // One byte more than is announced keeps data() from being null when room is 0. A null
    // destination raises an exception instead of giving kBufferError.
    Bytes out(room + 1);
    size_t size = room;
    EXPECT_EQ(zlib.Compress(out.data(), &size, data.data(), data.size()), ZLib::kBufferError);
    size = needed;
    out.resize(needed);
    ASSERT_EQ(zlib.Compress(out.data(), &size, data.data(), data.size()), ZLib::kOk);
    EXPECT_EQ(size, needed);
    // Equality with a fresh object's output shows that nothing from the failed call is left in the
    // stream.
    EXPECT_EQ(out, Gzip(data));
  }
}

TEST_F(GzipTest, PayloadSizingAlwaysHoldsIncompressibleData) {
  ZLib zlib;
  zlib.SetGzipHeaderMode();
  for (size_t n : {size_t{0}, size_t{1}, size_t{15}, size_t{999}, size_t{1000}, size_t{4095},
                   size_t{16384}, size_t{100000}}) {
    SCOPED_TRACE(n);
    Bytes data = RandomBytes(n, static_cast<uint32_t>(n));
    Bytes out(PayloadRoom(n));
    size_t size = out.size();
    // Stops the test on failure, since size is then no valid length to cut the output to.
    ASSERT_EQ(zlib.Compress(out.data(), &size, data.data(), data.size()), ZLib::kOk);
    out.resize(size);
    Bytes back;
    ASSERT_EQ(Gunzip(&zlib, out, n, &back), ZLib::kOk);
    EXPECT_EQ(back, data);
  }
}

// Setting uses the value as an index into its names, so the order of the two lists must agree.
enum class Format { kZLib, kRaw, kGzip };

void SetFormat(Format format, ZLib* zlib) {
  if (format == Format::kGzip) {
    zlib->SetGzipHeaderMode();
  } else {
    // False selects the zlib format and true raw deflate, so a reused object gets an explicit mode
    // on each call.
    zlib->SetNoHeaderMode(format == Format::kRaw);
  }
}

// One setting of the compressor, as a trace names it.
std::string Setting(Format format, int window_bits, int memory_level, int level) {
  const char* names[] = {"zlib", "raw", "gzip"};
  return std::string(names[static_cast<int>(format)]) + ", window bits " +
         std::to_string(window_bits) + ", memory level " + std::to_string(memory_level) +
         ", level " + std::to_string(level);
}

// The sizing holds whatever the settings: every window, memory level and level that compression
// accepts, in every format, on data that does not compress. Small memory levels and windows
// make deflate cut the data into many small blocks, each with an overhead of its own.
TEST_F(GzipTest, MaxCompressedSizeHoldsIncompressibleDataWithEverySetting) {
  struct Input {
    // Every memory level is combined with every window size, and each pair with all formats and
    // eleven levels. Adding one entry to a list therefore also changes the count expected at the
    // end of the test.
    size_t size;
    std::vector<int> memory_levels;
    std::vector<int> window_bits;
  };
  const Input inputs[] = {
      {40000, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {8, 9, 10, 11, 12, 13, 14, 15}},
      // What once needed 103,956 bytes where the sizing gave 100,140.
      {100000, {1, 2, 8}, {9, 15}},
  };
  ZLib compressor;
  ZLib decompressor;
  int accepted = 0;
  for (const Input& input : inputs) {
    const Bytes data = RandomBytes(input.size, static_cast<uint32_t>(input.size));
    for (Format format : {Format::kZLib, Format::kRaw, Format::kGzip}) {
      SetFormat(format, &compressor);
      SetFormat(format, &decompressor);
      for (int window_bits : input.window_bits) {
        for (int memory_level : input.memory_levels) {
          // -1 is zlib's own default level, so the loop makes eleven rounds and not ten.
          for (int level = -1; level <= 9; ++level) {
            std::string setting = Setting(format, window_bits, memory_level, level);
            compressor.SetWindowBits(window_bits);
            compressor.SetMemoryLevel(memory_level);
            compressor.SetCompressionLevel(level);
            // The sizing takes no settings, so one result per data size has to hold for every
            // combination in these loops.
            Bytes out(ZLib::MaxCompressedSize(data.size()));
            size_t size = out.size();
            int status = compressor.Compress(out.data(), &size, data.data(), data.size());
            if (window_bits == 8 && format != Format::kZLib) {
              // zlib has no 256-byte window for raw deflate (it makes 9 of 8 in its own format).
              EXPECT_EQ(status, ZLib::kStreamError) << setting;
              continue;
            }
            // Counted before the status is looked at: the total tells how many combinations should
            // have worked, and a failing one does not shift it as well.
            ++accepted;
            if (status != ZLib::kOk) {
              // Records the failure and goes on, so that one run lists every setting that does not
              // fit. The output is not decompressed, as size is no valid length then.
              ADD_FAILURE() << setting << ": " << status << " with room for " << out.size();
              continue;
            }
            out.resize(size);
            Bytes back;
            EXPECT_EQ(Gunzip(&decompressor, out, data.size(), &back), ZLib::kOk) << setting;
            // Compared inside EXPECT_TRUE, so a failure names the setting without printing the
            // bytes.
            EXPECT_TRUE(back == data) << setting;
          }
        }
      }
    }
  }
  // The first input gives 3 formats * 9 memory levels * 8 windows * 11 levels = 2376, less 2 * 9 *
  // 11 = 198 for the 8-bit window that raw and gzip lack. The second adds 3 * 3 * 2 * 11 = 198, so
  // 2376 in all. The check catches loops that skip combinations unnoticed.
  EXPECT_EQ(accepted, 3 * 9 * 8 * 11 - 2 * 9 * 11 + 3 * 3 * 2 * 11);
}

// Beyond the sizes a test can compress, the sizing covers what zlib itself promises for every
// accepted setting (its deflateBound, plus our gzip header and trailer).
TEST_F(GzipTest, MaxCompressedSizeCoversZLibsOwnBoundForEverySetting) {
  for (Format format : {Format::kZLib, Format::kRaw, Format::kGzip}) {
    for (int window_bits = 8; window_bits <= 15; ++window_bits) {
      for (int memory_level = 1; memory_level <= 9; ++memory_level) {
        for (int level = -1; level <= 9; ++level) {
          std::string setting = Setting(format, window_bits, memory_level, level);
          // The braces zero the allocator fields, which zlib reads in deflateInit2: null there
          // selects its own allocator.
          z_stream stream{};
          // Negative window bits ask zlib for raw deflate. Gzip takes that path too, because its
          // header and trailer are added outside zlib's stream.
          int zlib_bits = format == Format::kZLib ? window_bits : -window_bits;
          if (deflateInit2(&stream, level, Z_DEFLATED, zlib_bits, memory_level,
                           Z_DEFAULT_STRATEGY) != Z_OK) {
            // The one refusal allowed is the 8-bit window without zlib's own format; a refusal of
            // another setting fails here.
            EXPECT_TRUE(window_bits == 8 && format != Format::kZLib) << setting;
            continue;
          }
          for (uLong n : {0ul, 1ul, 999ul, 65535ul, 1ul << 20, 1ul << 28}) {
            // deflateBound depends on the settings the stream was started with, so it has to
            // follow deflateInit2. It does arithmetic alone, which is why 1 << 28 bytes need no
            // buffer. The 18 are 10 header and 8 trailer bytes.
            size_t promised = deflateBound(&stream, n) + (format == Format::kGzip ? 18 : 0);
            EXPECT_GE(ZLib::MaxCompressedSize(n), promised) << setting << ", " << n << " bytes";
          }
          // Frees what deflateInit2 allocated. The continue above may skip it, since a failed
          // start leaves nothing to free.
          deflateEnd(&stream);
        }
      }
    }
  }
}

TEST_F(GzipTest, CompressionRefusesSettingsThatZLibHasNot) {
  struct Case {
    int window_bits;
    int memory_level;
    int level;
  };
  // Window bits choose the window's size alone: the format is the mode's, so zlib's own
  // spellings of other formats in window bits (negative: raw; 16 more: gzip) are refused.
  const Case cases[] = {{7, 8, -1},  {16, 8, -1},  {31, 8, -1}, {-15, 8, -1}, {0, 8, -1},
                        {15, 0, -1}, {15, 10, -1}, {15, 8, -2}, {15, 8, 10}};
  const Bytes data = SampleText();
  for (Format format : {Format::kZLib, Format::kRaw, Format::kGzip}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(Setting(format, c.window_bits, c.memory_level, c.level));
      // A new object per case, so that no bad setting from the case before can cause the error.
      ZLib zlib;
      SetFormat(format, &zlib);
      zlib.SetWindowBits(c.window_bits);
      zlib.SetMemoryLevel(c.memory_level);
      zlib.SetCompressionLevel(c.level);
      Bytes out(ZLib::MaxCompressedSize(data.size()));
      size_t size = out.size();
      // The setters report nothing; a bad value shows up here, when compression tries to start.
      EXPECT_EQ(zlib.Compress(out.data(), &size, data.data(), data.size()), ZLib::kStreamError);
    }
  }
}

TEST_F(GzipTest, RoundTripsInEveryFormatAndLevelWithOneReusedObject) {
  // Hides the Format of the enclosing namespace inside this test. Its values are unscoped, so the
  // trace below can print them as numbers.
  enum Format { kZLibFormat, kRaw, kGzipFormat };
  ZLib compressor;
  ZLib decompressor;
  const Bytes inputs[] = {Bytes(), SampleText(), RandomBytes(5000, 7)};
  // The zlib format comes a second time at the end, to test the way back out of gzip mode.
  for (Format format : {kZLibFormat, kRaw, kGzipFormat, kZLibFormat}) {
    if (format == kGzipFormat) {
      compressor.SetGzipHeaderMode();
      decompressor.SetGzipHeaderMode();
    } else {
      compressor.SetNoHeaderMode(format == kRaw);
      decompressor.SetNoHeaderMode(format == kRaw);
    }
    // The levels are not in rising order: going from 9 back to 6, and to -1 with the next format,
    // changes an object that has already worked at another level.
    for (int level : {-1, 0, 1, 9, 6}) {
      compressor.SetCompressionLevel(level);
      for (const Bytes& data : inputs) {
        SCOPED_TRACE(testing::Message()
                     << "format " << format << " level " << level << " size " << data.size());
        Bytes packed(PayloadRoom(data.size()));
        size_t size = packed.size();
        ASSERT_EQ(compressor.Compress(packed.data(), &size, data.data(), data.size()), ZLib::kOk);
        packed.resize(size);
        // Level 0 stores the data without compressing it, so block and format overhead make the
        // result larger than the input. This shows that the level really took effect.
        if (level == 0 && !data.empty()) {
          EXPECT_GT(packed.size(), data.size());
        }
        Bytes back;
        // The extra byte keeps the room above zero for the empty input.
        ASSERT_EQ(Gunzip(&decompressor, packed, data.size() + 1, &back), ZLib::kOk);
        EXPECT_EQ(back, data);
      }
    }
  }
}

TEST_F(GzipTest, DamagedMembersGiveDataErrorAndLeaveTheObjectUsable) {
  Bytes data = SampleText();
  Bytes good = Gzip(data);
  struct Case {
    std::string name;
    Bytes member;
  };
  std::vector<Case> cases;
  // Each case starts as a copy of the good member, and cases.back() then damages that copy, so a
  // change must directly follow its own push_back.
  cases.push_back({"one byte after the trailer", good});
  cases.back().member.push_back(0);
  cases.push_back({"wrong CRC", good});
  // The trailer is the last 8 bytes: the CRC starts at size - 8 and the length at size - 4. XOR is
  // sure to change the byte, where a fixed value might happen to be there already.
  cases.back().member[good.size() - 8] ^= 1;
  cases.push_back({"wrong length", good});
  cases.back().member[good.size() - 4] ^= 1;
  cases.push_back({"not gzip", RandomBytes(100, 3)});
  cases.push_back({"other method", good});
  cases.back().member[2] = 7;
  cases.push_back({"reserved flag", good});
  cases.back().member[3] = 0x80;
  // This header is 10 bytes and its CRC takes offsets 10 and 11. The CRC is right at first;
  // flipping a bit at offset 11 below makes its high byte wrong while the rest of the member stays
  // good.
  Bytes with_header_crc = WithHeaderCrc({0x1F, 0x8B, 8, 0x02, 0, 0, 0, 0, 2, 0xFF});
  with_header_crc.insert(with_header_crc.end(), good.begin() + 10, good.end());
  cases.push_back({"wrong header CRC", with_header_crc});
  cases.back().member[11] ^= 0x80;
  // Every proper prefix, from no bytes at all to one byte short, so the cut falls in the header,
  // the deflate data and the trailer in turn.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    cases.push_back({"cut at " + std::to_string(cut), Bytes(good.begin(), good.begin() + cut)});
  }
  ZLib zlib;
  zlib.SetGzipHeaderMode();
  LogCapture capture;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes out;
    // 100 bytes more room than the data needs, so a full buffer cannot be the cause of the
    // failure.
    EXPECT_EQ(Gunzip(&zlib, c.member, data.size() + 100, &out), ZLib::kDataError);
    // A good member after every damaged one, on the same object, is what shows that the error left
    // no state behind.
    ASSERT_EQ(Gunzip(&zlib, good, data.size(), &out), ZLib::kOk);
    EXPECT_EQ(out, data);
  }
}

TEST_F(GzipTest, ExtraDataAfterTheTrailerIsLoggedWithoutReadingPastTheInput) {
  Bytes member = Gzip(TextBytes("x"));
  // Trailer bytes with no zero among them, then "tail": all of it shows as text.
  member.resize(member.size() - 8);
  // Twelve bytes: the first eight stand where the trailer belongs and four are extra. The message
  // expected below counts and shows all twelve.
  Bytes tail = TextBytes("ABCDEFGHtail");
  member.insert(member.end(), tail.begin(), tail.end());
  ZLib zlib;
  zlib.SetGzipHeaderMode();
  LogCapture capture;
  Bytes out;
  EXPECT_EQ(Gunzip(&zlib, member, 10, &out), ZLib::kDataError);
  EXPECT_EQ(capture.Texts(kLogLevelDebug),
            std::vector<std::string>{
                "UncompressChunkOrAll: Received some extra data, bytes total: 12 bytes: "
                "ABCDEFGHtail"});
}

TEST_F(GzipTest, DeflateErrorsAreLoggedWithTheRoomLeft) {
  // A final block of the reserved type 3.
  Bytes member(kGzipHeader, kGzipHeader + sizeof(kGzipHeader));
  // The low three bits of 0x07 are all set: the lowest marks the final block and the other two
  // give type 3.
  member.insert(member.end(), {0x07, 0, 0, 0, 0, 0, 0, 0, 0});
  ZLib zlib;
  zlib.SetGzipHeaderMode();
  LogCapture capture;
  Bytes out;
  EXPECT_EQ(Gunzip(&zlib, member, 100, &out), ZLib::kDataError);
  // -3 is zlib's Z_DATA_ERROR. All 100 bytes of room are left because the bad block is refused
  // before it yields output.
  EXPECT_EQ(capture.Texts(kLogLevelDebug),
            std::vector<std::string>{"UncompressChunkOrAll: Error: -3 avail_out: 100"});
}

TEST_F(GzipTest, OutputThatDoesNotFitGivesBufferError) {
  Bytes data = SampleText();
  Bytes member = Gzip(data);
  ZLib zlib;
  zlib.SetGzipHeaderMode();
  Bytes out;
  // One byte short is the closest miss. With no room at all the result is the same, and the exact
  // size then succeeds on the same object.
  EXPECT_EQ(Gunzip(&zlib, member, data.size() - 1, &out), ZLib::kBufferError);
  EXPECT_EQ(Gunzip(&zlib, member, 0, &out), ZLib::kBufferError);
  ASSERT_EQ(Gunzip(&zlib, member, data.size(), &out), ZLib::kOk);
  EXPECT_EQ(out, data);
}

TEST_F(GzipTest, MembersWithEveryOptionalHeaderFieldAreRead) {
  Bytes data = SampleText();
  Bytes ours = Gzip(data);
  // The deflate data and the trailer are reused under each header below. That works because the
  // trailer's CRC and length cover the uncompressed data and not the header.
  Bytes deflate_data(ours.begin() + 10, ours.end() - 8);
  Bytes trailer(ours.end() - 8, ours.end());
  struct Case {
    const char* name;
    Bytes header;
  };
  // The flag byte at index 3 says which fields follow. Where several do, they come in the order
  // extra, name, comment, header CRC, and the extra field starts with its own two-byte length. The
  // empty extra has length 0, so the header ends right after it.
  const Case cases[] = {
      {"name", {0x1F, 0x8B, 0x08, 0x08, 1, 2, 3, 4, 0, 3, 'f', '.', 'j', 's', 'o', 'n', 0}},
      {"comment", {0x1F, 0x8B, 0x08, 0x10, 1, 2, 3, 4, 0, 3, 'a', ' ', 'c', 0}},
      {"extra", {0x1F, 0x8B, 0x08, 0x04, 1, 2, 3, 4, 0, 3, 3, 0, 'a', 'b', 'c'}},
      {"empty extra", {0x1F, 0x8B, 0x08, 0x04, 1, 2, 3, 4, 0, 3, 0, 0}},
      {"header CRC", WithHeaderCrc({0x1F, 0x8B, 0x08, 0x02, 1, 2, 3, 4, 0, 3})},
      {"text flag", {0x1F, 0x8B, 0x08, 0x01, 1, 2, 3, 4, 0, 3}},
      {"all",
       WithHeaderCrc({0x1F, 0x8B, 0x08, 0x1F, 1, 2, 3, 4, 0, 3, 2, 0, 'x', 'y', 'n', 0, 'c', 0})},
  };
  ZLib zlib;
  zlib.SetGzipHeaderMode();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes member = c.header;
    member.insert(member.end(), deflate_data.begin(), deflate_data.end());
    member.insert(member.end(), trailer.begin(), trailer.end());
    Bytes out;
    ASSERT_EQ(Gunzip(&zlib, member, data.size(), &out), ZLib::kOk);
    EXPECT_EQ(out, data);
  }
}

TEST(GzipHeaderReaderTest, HeaderFedOneByteAtATimeCompletesAtItsLastByte) {
  struct Case {
    const char* name;
    Bytes header;
  };
  const Case cases[] = {
      {"plain", {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3}},
      {"name", {0x1F, 0x8B, 8, 0x08, 0, 0, 0, 0, 0, 3, 'f', '.', 't', 'x', 't', 0}},
      {"extra, name, comment, CRC",
       WithHeaderCrc({0x1F, 0x8B, 8, 0x1E, 0, 0, 0, 0, 0, 3, 3, 0, 0, 0, 0, 'n', 0, 'c', 0})},
      {"long extra",
       [] {
         // The length bytes 1 and 1 mean 1 + 1 * 256 = 257. Both count, so a reader that dropped
         // the high byte would end the header after one byte of the field.
         Bytes header = {0x1F, 0x8B, 8, 0x04, 0, 0, 0, 0, 0, 3, 0x01, 0x01};
         header.resize(header.size() + 257, 0xEE);
         return header;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes input = c.header;
    input.push_back(0x55);  // The first byte after the header.
    GzipHeaderReader reader;
    for (size_t i = 0; i < input.size(); ++i) {
      const uint8_t* end = nullptr;
      // One byte per call makes the reader carry its place within a field, and the running header
      // CRC, from call to call.
      GzipHeaderReader::Status status = reader.ReadMore(&input[i], 1, &end);
      // For the 10-byte plain header, bytes 0 to 8 must leave it incomplete and byte 9 must
      // complete it. The loop then breaks, so the byte after the header is not fed.
      if (i + 1 < c.header.size()) {
        ASSERT_EQ(status, GzipHeaderReader::kIncompleteHeader) << "byte " << i;
      } else {
        ASSERT_EQ(status, GzipHeaderReader::kCompleteHeader) << "byte " << i;
        EXPECT_EQ(end, &input[i] + 1);
        break;
      }
    }
    // In one piece, the header ends at the same place.
    reader.Reset();
    const uint8_t* end = nullptr;
    ASSERT_EQ(reader.ReadMore(input.data(), static_cast<int>(input.size()), &end),
              GzipHeaderReader::kCompleteHeader);
    // The pointer must stop before the extra 0x55, since a caller goes on with the deflate data
    // from there.
    EXPECT_EQ(end, input.data() + c.header.size());
  }
}

TEST(GzipHeaderReaderTest, WrongIdentificationOrMethodIsNotGzip) {
  const Bytes good = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3};
  // Offsets 0 and 1 are the identification and 2 the method. The flipped bit turns method 8 into
  // 0x48, for example.
  for (size_t position = 0; position < 3; ++position) {
    SCOPED_TRACE(position);
    Bytes header = good;
    header[position] ^= 0x40;
    GzipHeaderReader reader;
    EXPECT_EQ(reader.ReadMore(header.data(), static_cast<int>(header.size()), nullptr),
              GzipHeaderReader::kInvalidHeader);
  }
}

// RFC 1952 refuses a member with reserved flag bits set (it could hold fields that we would not
// know how to skip) and one whose header CRC does not match; zlib's own gzip reader does, too.
TEST(GzipHeaderReaderTest, ReservedFlagsOrAWrongHeaderCrcAreNotGzip) {
  // Flag byte 0x0A is 0x08 for the name and 0x02 for the header CRC. The 12 bytes grow to 14, with
  // the CRC at offsets 12 and 13.
  const Bytes with_crc = WithHeaderCrc({0x1F, 0x8B, 8, 0x0A, 0, 0, 0, 0, 0, 3, 'n', 0});
  struct Case {
    std::string name;
    Bytes header;
  };
  std::vector<Case> cases;
  for (uint8_t flag : {0x20, 0x40, 0x80}) {
    cases.push_back(
        {"reserved flag " + std::to_string(flag), {0x1F, 0x8B, 8, flag, 0, 0, 0, 0, 0, 3}});
  }
  for (size_t position : {with_crc.size() - 2, with_crc.size() - 1}) {
    cases.push_back({"header CRC byte " + std::to_string(position) + " wrong", with_crc});
    cases.back().header[position] ^= 0x01;
  }
  cases.push_back({"named byte changed after the CRC was made", with_crc});
  // Offset 10 holds the one-letter name. The header stays well formed, so the mismatch with the
  // CRC is all that can give the change away.
  cases.back().header[10] = 'm';
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GzipHeaderReader reader;
    EXPECT_EQ(reader.ReadMore(c.header.data(), static_cast<int>(c.header.size()), nullptr),
              GzipHeaderReader::kInvalidHeader);
    // Fed one byte at a time, the header is refused at the same byte.
    reader.Reset();
    GzipHeaderReader::Status status = GzipHeaderReader::kIncompleteHeader;
    // Ends at the first status other than incomplete. A header that ran out of bytes without being
    // refused would leave the status incomplete and fail the check below.
    for (size_t i = 0; i < c.header.size() && status == GzipHeaderReader::kIncompleteHeader; ++i) {
      status = reader.ReadMore(&c.header[i], 1, nullptr);
    }
    EXPECT_EQ(status, GzipHeaderReader::kInvalidHeader);
  }
  // The untouched header, in any two pieces, is read.
  for (size_t cut = 0; cut <= with_crc.size(); ++cut) {
    SCOPED_TRACE(cut);
    GzipHeaderReader reader;
    const uint8_t* end = nullptr;
    ASSERT_EQ(reader.ReadMore(with_crc.data(), static_cast<int>(cut), &end),
              cut == with_crc.size() ? GzipHeaderReader::kCompleteHeader
                                     : GzipHeaderReader::kIncompleteHeader);
    if (cut < with_crc.size()) {
      EXPECT_EQ(
          reader.ReadMore(with_crc.data() + cut, static_cast<int>(with_crc.size() - cut), &end),
          GzipHeaderReader::kCompleteHeader);
    }
    EXPECT_EQ(end, with_crc.data() + with_crc.size());
  }
}

TEST(GzipHeaderReaderTest, NegativeLengthIsAFailedCheckAndReadsNothing) {
  LogCapture capture;
  GzipHeaderReader reader;
  const uint8_t byte = 0x1F;
  // The failed check is logged and the call returns. The status stays incomplete, so the byte at
  // the pointer was not taken as progress.
  EXPECT_EQ(reader.ReadMore(&byte, -1, nullptr), GzipHeaderReader::kIncompleteHeader);
  EXPECT_EQ(capture.Texts(kLogLevelAssert), std::vector<std::string>{"inbuf_len >= 0"});
}

TEST_F(GzipTest, UncompressAllocatingTakesTheTrailersSizeUpToTheMaximum) {
  Bytes data = SampleText();
  Bytes member = Gzip(data);
  ZLib zlib;
  zlib.SetGzipHeaderMode();
  // Old contents, to show that they are replaced and not appended to.
  Bytes out = {1, 2, 3};
  // Goes in as the largest size accepted and comes back as the real size. A maximum equal to the
  // data's size is still enough.
  size_t max = data.size();
  ASSERT_EQ(zlib.UncompressAllocating(&out, &max, member.data(), member.size()), ZLib::kOk);
  EXPECT_EQ(out, data);
  EXPECT_EQ(max, data.size());

  max = 1 << 20;
  ASSERT_EQ(zlib.UncompressAllocating(&out, &max, member.data(), member.size()), ZLib::kOk);
  EXPECT_EQ(max, data.size());

  Bytes empty_member = Gzip(Bytes());
  // A maximum of 0 works here because the size announced is 0 as well, and sizes above the maximum
  // are what gets refused.
  max = 0;
  ASSERT_EQ(zlib.UncompressAllocating(&out, &max, empty_member.data(), empty_member.size()),
            ZLib::kOk);
  EXPECT_TRUE(out.empty());
}

TEST_F(GzipTest, UncompressAllocatingFailsCleanlyOnATrailerThatLies) {
  Bytes data = SampleText();
  Bytes good = Gzip(data);
  struct Case {
    const char* name;
    uint32_t announced;
    int status;
  };
  // The output gets the size that the trailer announces. If that is too small, the data does not
  // fit and gives kBufferError; if it is too large, everything fits but the length does not match,
  // which gives kDataError. 1 << 19 stays below the maximum of 1 << 20 used below, so the size
  // limit does not step in first.
  const Case cases[] = {
      {"smaller", static_cast<uint32_t>(data.size() - 1), ZLib::kBufferError},
      {"zero", 0, ZLib::kBufferError},
      {"larger", static_cast<uint32_t>(data.size() + 1), ZLib::kDataError},
      {"much larger", 1 << 19, ZLib::kDataError},
  };
  ZLib zlib;
  zlib.SetGzipHeaderMode();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the four length bytes and keeps the CRC, so the length is the one thing wrong with the
    // member.
    Bytes member(good.begin(), good.end() - 4);
    AppendLittleEndian32(c.announced, &member);
    // Holds a byte beforehand, so the check for empty output proves that a failure clears it.
    Bytes out = {1};
    size_t max = 1 << 20;
    EXPECT_EQ(zlib.UncompressAllocating(&out, &max, member.data(), member.size()), c.status);
    EXPECT_TRUE(out.empty());
  }
}

TEST_F(GzipTest, UncompressAllocatingRefusesSizesAboveTheMaximum) {
  Bytes member = Gzip(SampleText());
  member.resize(member.size() - 4);
  // The largest length the field can hold, 4294967295, far above the maximum of 1048576 set below.
  AppendLittleEndian32(0xFFFFFFFF, &member);
  ZLib zlib;
  zlib.SetGzipHeaderMode();
  LogCapture capture;
  Bytes out;
  size_t max = 1 << 20;
  EXPECT_EQ(zlib.UncompressAllocating(&out, &max, member.data(), member.size()),
            ZLib::kMemoryError);
  EXPECT_EQ(capture.Texts(kLogLevelDebug),
            std::vector<std::string>{
                "Uncompressed size 4294967295 exceeds maximum expected size 1048576"});

  capture.Clear();
  // The last four bytes read as 0x7FFFFFFF, also above the maximum. The result is still kDataError
  // with the message about data that is not gzipped, so the header is judged before the size.
  Bytes not_gzip = {'n', 'o', 't', ' ', 'g', 'z', 'i', 'p', 0xFF, 0xFF, 0xFF, 0x7F};
  EXPECT_EQ(zlib.UncompressAllocating(&out, &max, not_gzip.data(), not_gzip.size()),
            ZLib::kDataError);
  EXPECT_EQ(capture.Texts(kLogLevelDebug),
            std::vector<std::string>{"Attempted to un-gzip data that is not gzipped."});

  // Four bytes or fewer announce nothing and are no member.
  for (size_t size = 0; size <= 4; ++size) {
    EXPECT_EQ(zlib.UncompressAllocating(&out, &max, member.data(), size), ZLib::kDataError);
  }
}

TEST_F(GzipTest, UncompressAllocatingNeedsGzipMode) {
  Bytes member = Gzip(SampleText());
  // No mode is set, and that alone has to make the call fail: the member itself is good.
  ZLib zlib;
  Bytes out;
  size_t max = 1 << 20;
  EXPECT_EQ(zlib.UncompressAllocating(&out, &max, member.data(), member.size()),
            ZLib::kVersionError);
}

TEST_F(GzipTest, StreamsThatCannotStartPassZLibsCodeThrough) {
  Bytes member = Gzip(SampleText());
  ZLib zlib;
  zlib.SetGzipHeaderMode();
  // Outside the 8 to 15 that zlib knows. The setter takes it without complaint and the error
  // appears when a stream is started, in either direction.
  zlib.SetWindowBits(3);
  LogCapture capture;
  Bytes out;
  EXPECT_EQ(Gunzip(&zlib, member, 10000, &out), ZLib::kStreamError);
  // -2 is zlib's Z_STREAM_ERROR, passed on unchanged.
  EXPECT_EQ(capture.Texts(kLogLevelWarning),
            std::vector<std::string>{"ZLib: UncompressInit: Error: -2 SourceLen: " +
                                     std::to_string(member.size())});
  // The failed Gunzip left out empty, so this offers no room. The error from starting the stream
  // must still win over kBufferError.
  size_t size = out.size();
  EXPECT_EQ(zlib.Compress(out.data(), &size, member.data(), member.size()), ZLib::kStreamError);
}

TEST_F(GzipTest, PiecesOfAMemberDecompressStepByStep) {
  Bytes data = SampleText();
  Bytes member = Gzip(data);
  ZLib zlib;
  zlib.SetGzipHeaderMode();
  Bytes out(data.size());
  size_t written = 0;
  // The header comes whole with the first piece; then pieces of 1 to 7 bytes.
  size_t position = 0;
  // More than the 10 header bytes, so the first call gets past the header and into the deflate
  // data.
  size_t piece = 20;
  while (position < member.size()) {
    size_t source_size = std::min(piece, member.size() - position);
    size_t dest_size = out.size() - written;
    // dest_size goes in as the room left and comes back as the bytes this call wrote, hence the
    // sum in written. kNoFlush tells the object that more input may follow, so it keeps its stream
    // open between calls.
    ASSERT_EQ(zlib.UncompressChunkOrAll(out.data() + written, &dest_size, &member[position],
                                        &source_size, ZLib::kNoFlush),
              ZLib::kOk)
        << "at " << position;
    EXPECT_EQ(source_size, std::min(piece, member.size() - position));
    written += dest_size;
    position += source_size;
    piece = 1 + position % 7;
  }
  EXPECT_EQ(written, data.size());
  EXPECT_EQ(out, data);
  // Anything beyond the 8 trailer bytes is refused.
  LogCapture capture;
  uint8_t extra = 0;
  size_t source_size = 1;
  // No room is needed, as the data is complete; what is tested is the one byte of input too many.
  size_t dest_size = 0;
  EXPECT_EQ(zlib.UncompressChunkOrAll(out.data(), &dest_size, &extra, &source_size, ZLib::kNoFlush),
            ZLib::kDataError);
}

TEST_F(GzipTest, MisuseRaisesAndOversizedLengthsAreBufferErrors) {
  ZLib zlib;
  zlib.SetGzipHeaderMode();
  uint8_t buffer[64] = {};
  size_t size = sizeof(buffer);
  // Null pointers are misuse by the caller and raise an exception, unlike bad data or sizes, which
  // come back as a status.
  EXPECT_THROW((void)zlib.Compress(buffer, nullptr, buffer, 1), std::system_error);
  EXPECT_THROW((void)zlib.Compress(nullptr, &size, buffer, 1), std::system_error);
  EXPECT_THROW((void)zlib.Compress(buffer, &size, nullptr, 1), std::system_error);
  EXPECT_THROW((void)zlib.Uncompress(buffer, &size, nullptr, 1), std::system_error);
  EXPECT_THROW((void)zlib.UncompressAllocating(nullptr, &size, buffer, 1), std::system_error);
  // Where size_t has 32 bits, UINT_MAX + 1 would wrap to 0 and test something else. With 64 bits,
  // huge is 4294967296, which would turn into 0 if it were narrowed to 32 bits.
  if (sizeof(size_t) > 4) {
    size_t huge = static_cast<size_t>(UINT_MAX) + 1;
    // The buffer has just 64 bytes, so this depends on the size being refused before anything is
    // written.
    EXPECT_EQ(zlib.Compress(buffer, &huge, buffer, 1), ZLib::kBufferError);
    size = sizeof(buffer);
    EXPECT_EQ(zlib.Compress(buffer, &size, buffer, huge), ZLib::kBufferError);
    EXPECT_EQ(zlib.Uncompress(buffer, &huge, buffer, 1), ZLib::kBufferError);
  }
  // Empty input needs no source bytes.
  size = sizeof(buffer);
  EXPECT_EQ(zlib.Compress(buffer, &size, nullptr, 0), ZLib::kOk);
  EXPECT_EQ(size, 20u);
}

// A seeded run of random damage: every result is a status, never a crash or a read outside
// the input (the sanitizer builds check that part).
TEST_F(GzipTest, RandomDamageNeverReadsOutOfBounds) {
  // Replaces the debug level from SetUp, so that thousands of damaged members do not each produce
  // debug lines.
  SetMinLogLevel(kLogLevelInfo);
  Bytes data = SampleText();
  Bytes good = Gzip(data);
  // The fixed seed repeats the same damage in every run, so the round number in a failure is
  // enough to find the case again.
  std::mt19937 random(20261215);
  ZLib zlib;
  zlib.SetGzipHeaderMode();
  for (int round = 0; round < 5000; ++round) {
    Bytes damaged = good;
    int changes = 1 + static_cast<int>(random() % 3);
    for (int i = 0; i < changes; ++i) {
      damaged[random() % damaged.size()] = static_cast<uint8_t>(random());
    }
    // About a quarter of the rounds also cut the member, to a length between 0 and one byte short
    // of the whole.
    if (random() % 4 == 0) damaged.resize(random() % damaged.size());
    Bytes out;
    int status = Gunzip(&zlib, damaged, data.size(), &out);
    // Success is possible: a change may write the byte that was there already, or hit a header
    // byte that nothing checks. The output must then be the original data.
    if (status == ZLib::kOk) {
      EXPECT_EQ(out, data) << "round " << round;
    }
    Bytes allocated;
    // Set anew each round, since the call may change it. Twice the data's size keeps a damaged
    // length from asking for a huge allocation.
    size_t max = data.size() * 2;
    (void)zlib.UncompressAllocating(&allocated, &max, damaged.data(), damaged.size());
  }
}

}  // namespace
}  // namespace firebase

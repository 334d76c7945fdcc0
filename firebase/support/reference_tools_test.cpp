// Checks our gzip and base64 against tools that we did not write: GNU gzip, Python's gzip
// module and coreutils' base64 and basenc, as scripts/setup installs them (Python is Debian's
// /usr/bin/python3, whatever else the PATH may offer).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "firebase/support/base64.h"
#include "firebase/support/gzip.h"
#include "testing/temp_dir.h"

namespace firebase {
namespace {

using testing_support::TempDir;

// Binary mode keeps every byte as the tools wrote it. A file that cannot be opened reads as an
// empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Enough for the shell as long as `text` holds no single quote itself.
std::string Quote(const std::string& text) { return "'" + text + "'"; }

// Runs `command` through the shell; true when it exits with 0.
bool RunShell(const std::string& command) { return std::system(command.c_str()) == 0; }

// The same seed gives the same bytes in every run, so a failure can be repeated. Each byte is the
// low eight bits of one generator output.
std::string RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// Repetitive input that compresses well, in contrast to `RandomBytes`: 300 records of 19 bytes,
// 5700 in all, that differ only in a digit from 0 to 8.
std::string SampleText() {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "{\"agent\":\"tool/" + std::to_string(i % 9) + "\"},";
  return text;
}

std::string Gzip(const std::string& data) {
  ZLib zlib;
  zlib.SetGzipHeaderMode();
  std::string out(ZLib::MaxCompressedSize(data.size()), '\0');
  // Carries the capacity in and the compressed length out, to which the string is then cut. The
  // checks here are EXPECT, since ASSERT cannot be used in a function that returns a value.
  size_t size = out.size();
  EXPECT_EQ(zlib.Compress(reinterpret_cast<uint8_t*>(&out[0]), &size,
                          reinterpret_cast<const uint8_t*>(data.data()), data.size()),
            ZLib::kOk);
  out.resize(size);
  return out;
}

// Decompresses a member with both of our entry points; they must agree.
std::string Gunzip(const std::string& member, size_t expected_size) {
  // One object serves both calls, so the second also shows that it can be used again after a
  // finished member.
  ZLib zlib;
  zlib.SetGzipHeaderMode();
  std::string out(expected_size, '\0');
  size_t size = out.size();
  int status = zlib.Uncompress(reinterpret_cast<uint8_t*>(&out[0]), &size,
                               reinterpret_cast<const uint8_t*>(member.data()), member.size());
  EXPECT_EQ(status, ZLib::kOk);
  out.resize(size);
  std::vector<uint8_t> allocated;
  size_t max = expected_size;
  EXPECT_EQ(zlib.UncompressAllocating(
                &allocated, &max, reinterpret_cast<const uint8_t*>(member.data()), member.size()),
            ZLib::kOk);
  EXPECT_EQ(std::string(allocated.begin(), allocated.end()), out);
  return out;
}

// Single quotes only, because the script is placed between double quotes on the shell's command
// line. `sys.stdout.buffer` takes raw bytes, which the text stream would not.
const char kPythonGunzip[] =
    "import gzip, sys; "
    "sys.stdout.buffer.write(gzip.decompress(open(sys.argv[1], 'rb').read()))";

TEST(ReferenceToolsTest, GzipAndPythonReadOurMembers) {
  TempDir dir;
  // From nothing and a single byte to text that shrinks and random bytes that hardly can.
  const std::string inputs[] = {"", "x", SampleText(), RandomBytes(100000, 1)};
  for (const std::string& data : inputs) {
    SCOPED_TRACE(data.size());
    std::string member = dir.WriteFile("ours.gz", Gzip(data));
    std::string by_gzip = dir.Utf8PathOf("by_gzip");
    std::string by_python = dir.Utf8PathOf("by_python");
    // Tests the member's integrity without output; the next command unpacks it to compare the
    // content.
    ASSERT_TRUE(RunShell("gzip -t " + Quote(member)));
    ASSERT_TRUE(RunShell("gzip -dc " + Quote(member) + " > " + Quote(by_gzip)));
    EXPECT_EQ(ReadFile(by_gzip), data);
    ASSERT_TRUE(RunShell(std::string("/usr/bin/python3 -c \"") + kPythonGunzip + "\" " +
                         Quote(member) + " > " + Quote(by_python)));
    EXPECT_EQ(ReadFile(by_python), data);
  }
}

TEST(ReferenceToolsTest, WeReadMembersThatGzipWritesWithTheFileName) {
  TempDir dir;
  const std::string inputs[] = {"", SampleText(), RandomBytes(70000, 2)};
  for (const std::string& data : inputs) {
    for (const char* level : {"-1", "-6", "-9"}) {
      SCOPED_TRACE(testing::Message() << data.size() << " " << level);
      std::string file = dir.WriteFile("payload.json", data);
      std::string packed = dir.Utf8PathOf("payload.json.gz");
      ASSERT_TRUE(
          RunShell(std::string("gzip -c ") + level + " " + Quote(file) + " > " + Quote(packed)));
      std::string member = ReadFile(packed);
      // Guards the fixed 10-byte header before the flags byte at index 3 and the name at index 10
      // are read.
      ASSERT_GT(member.size(), 10u);
      ASSERT_NE(member[3] & 0x08, 0) << "gzip stores the name";
      // The 12 characters of the name and its closing zero byte make 13. The explicit length takes
      // in the literal's own terminator.
      EXPECT_EQ(member.substr(10, 13), std::string("payload.json", 13));
      EXPECT_EQ(Gunzip(member, data.size()), data);
    }
  }
}

TEST(ReferenceToolsTest, WeReadMembersThatPythonWrites) {
  TempDir dir;
  std::string data = SampleText() + RandomBytes(3000, 3);
  std::string file = dir.WriteFile("data.bin", data);
  std::string plain = dir.Utf8PathOf("plain.gz");
  std::string named = dir.Utf8PathOf("named.gz");
  ASSERT_TRUE(
      RunShell("/usr/bin/python3 -c \"import gzip, sys; "
               "open(sys.argv[2], 'wb').write(gzip.compress(open(sys.argv[1], 'rb').read()))\" " +
               Quote(file) + " " + Quote(plain)));
  // The other form of header: `gzip.compress` sees only bytes and has no name to store, while
  // `GzipFile` is given one here. Its `close` writes the trailer, without which the member would
  // be cut short.
  ASSERT_TRUE(
      RunShell("/usr/bin/python3 -c \"import gzip, sys; "
               "f = gzip.GzipFile(filename='name.txt', mode='wb', mtime=1700000000, "
               "fileobj=open(sys.argv[2], 'wb')); "
               "f.write(open(sys.argv[1], 'rb').read()); f.close()\" " +
               Quote(file) + " " + Quote(named)));
  std::string named_member = ReadFile(named);
  ASSERT_GT(named_member.size(), 10u);
  ASSERT_NE(named_member[3] & 0x08, 0);
  EXPECT_EQ(Gunzip(ReadFile(plain), data.size()), data);
  EXPECT_EQ(Gunzip(named_member, data.size()), data);
}

// Random bytes of every length from 0 to 64, both directions, both alphabets. One shell runs
// all the tools, since starting processes is the slow part.
TEST(ReferenceToolsTest, Base64MatchesCoreutilsBothWays) {
  TempDir dir;
  struct Tool {
    const char* name;
    const char* command;
    bool web_safe;
  };
  // `name` goes into the file names, `command` into the script, and `web_safe` selects the
  // matching alphabet in our encoder.
  const Tool tools[] = {{"url", "basenc --base64url", true}, {"std", "base64", false}};
  constexpr size_t kMaxSize = 64;
  std::vector<std::string> inputs;
  std::string script =
      "cd " + Quote(dir.Utf8Path()) + " && for n in $(seq 0 " + std::to_string(kMaxSize) + "); do ";
  // Writes all inputs and our encodings first, since the script reads them. Sizes 0 to 64 cover
  // every remainder modulo 3, hence every form of the last base64 group.
  for (size_t size = 0; size <= kMaxSize; ++size) {
    inputs.push_back(RandomBytes(size, static_cast<uint32_t>(100 + size)));
    dir.WriteFile("bytes_" + std::to_string(size), inputs.back());
    for (const Tool& tool : tools) {
      std::string ours;
      ASSERT_TRUE(EncodeBase64(inputs.back(), &ours, tool.web_safe, true));
      dir.WriteFile(std::string("ours_") + tool.name + "_" + std::to_string(size), ours);
    }
  }
  for (const Tool& tool : tools) {
    // For "std" and n = 5 this runs `base64 -w0 bytes_5 > theirs_std_5`, then `base64 -d
    // ours_std_5 > decoded_std_5`. Without `-w0` the tool would break lines after 76 characters,
    // which inputs above 57 bytes exceed, and end with a newline that ours lacks.
    script += std::string(tool.command) + " -w0 bytes_$n > theirs_" + tool.name + "_$n && " +
              tool.command + " -d ours_" + tool.name + "_$n > decoded_" + tool.name + "_$n && ";
  }
  // `true` closes the chain left open by the last `&&`. The `exit 1` stops at the first failure;
  // otherwise the loop would report only its last round.
  script += "true || exit 1; done";
  ASSERT_TRUE(RunShell(script));

  for (size_t size = 0; size <= kMaxSize; ++size) {
    for (const Tool& tool : tools) {
      SCOPED_TRACE(testing::Message() << tool.command << " " << size);
      std::string suffix = std::string(tool.name) + "_" + std::to_string(size);
      std::string theirs = ReadFile(dir.Utf8PathOf("theirs_" + suffix));
      EXPECT_EQ(ReadFile(dir.Utf8PathOf("ours_" + suffix)), theirs);
      std::string decoded;
      // The decoder is not told which alphabet the text uses; the same call must read both.
      ASSERT_TRUE(DecodeBase64(theirs, &decoded));
      // Inputs were added in order of size, so the size is also the index.
      EXPECT_EQ(decoded, inputs[size]);
      EXPECT_EQ(ReadFile(dir.Utf8PathOf("decoded_" + suffix)), inputs[size]);
    }
  }
}

}  // namespace
}  // namespace firebase

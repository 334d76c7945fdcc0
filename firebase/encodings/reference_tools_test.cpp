// Checks our gzip, base64 and JSON against tools that we did not write: GNU gzip, Python's gzip
// and json modules and coreutils' base64 and basenc, as scripts/setup installs them (Python is
// Debian's /usr/bin/python3, whatever else the PATH may offer).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "firebase/encodings/base64.h"
#include "firebase/encodings/gzip.h"
#include "firebase/encodings/variant_conversions.h"
#include "testing/log_capture.h"
#include "testing/temp_dir.h"

namespace firebase {
namespace {

using testing_support::LogCapture;
using testing_support::TempDir;

// A file that cannot be opened reads as an empty string, so the tests check a tool's exit status
// before they read what it wrote.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Single quotes keep the shell from expanding anything in a path. The text itself must hold no
// single quote, since that would end the quoting early.
std::string Quote(const std::string& text) { return "'" + text + "'"; }

// Runs `command` through the shell; true when it exits with 0.
bool RunShell(const std::string& command) { return std::system(command.c_str()) == 0; }

// The standard fixes the output of mt19937 for a given seed, so the same size and seed give the
// same bytes on every run and a failure can be repeated. Each byte is the low 8 bits of one 32-bit
// draw.
std::string RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// 300 records of 19 characters, 5700 bytes in all. Only nine different records occur (i % 9), so
// the text is full of repeats for the compressor to find. The commas at the end mean that the
// whole is not one JSON document; it serves only as bytes to pack.
std::string SampleText() {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "{\"agent\":\"tool/" + std::to_string(i % 9) + "\"},";
  return text;
}

// The buffer starts at the worst-case size. `size` goes into Compress as the room available and
// comes back as the length written, to which the buffer is then cut.
std::string Gzip(const std::string& data) {
  ZLib zlib;
  // Must come before Compress: the tests hand the result to gzip and Python, which need the gzip
  // header and trailer around the deflate data.
  zlib.SetGzipHeaderMode();
  std::string out(ZLib::MaxCompressedSize(data.size()), '\0');
  size_t size = out.size();
  EXPECT_EQ(zlib.Compress(reinterpret_cast<uint8_t*>(&out[0]), &size,
                          reinterpret_cast<const uint8_t*>(data.data()), data.size()),
            ZLib::kOk);
  out.resize(size);
  return out;
}

// Decompresses a member with both of our entry points; they must agree.
std::string Gunzip(const std::string& member, size_t expected_size) {
  // One object serves both calls below, so the second also shows that it can be used again after a
  // finished member.
  ZLib zlib;
  zlib.SetGzipHeaderMode();
  // The buffer has just the expected size, so there is no room for a member that unpacks to more.
  // For an expected size of 0, &out[0] is still a valid address, that of the string's terminator.
  std::string out(expected_size, '\0');
  size_t size = out.size();
  int status = zlib.Uncompress(reinterpret_cast<uint8_t*>(&out[0]), &size,
                               reinterpret_cast<const uint8_t*>(member.data()), member.size());
  EXPECT_EQ(status, ZLib::kOk);
  // A member that unpacks to less leaves a shorter string here, which the caller's comparison with
  // its input then shows.
  out.resize(size);
  std::vector<uint8_t> allocated;
  // A separate variable, because the first call has already stored its own result in `size`.
  size_t max = expected_size;
  EXPECT_EQ(zlib.UncompressAllocating(
                &allocated, &max, reinterpret_cast<const uint8_t*>(member.data()), member.size()),
            ZLib::kOk);
  EXPECT_EQ(std::string(allocated.begin(), allocated.end()), out);
  return out;
}

// The program reaches the shell inside double quotes, so it uses only single quotes itself. It
// writes through sys.stdout.buffer because the unpacked data is raw bytes, which the text layer of
// stdout does not accept.
const char kPythonGunzip[] =
    "import gzip, sys; "
    "sys.stdout.buffer.write(gzip.decompress(open(sys.argv[1], 'rb').read()))";

// Covers the direction from our compressor to other readers. The inputs are an empty one, a single
// byte, a text that packs well, and random bytes that hardly pack at all.
TEST(ReferenceToolsTest, GzipAndPythonReadOurMembers) {
  TempDir dir;
  const std::string inputs[] = {"", "x", SampleText(), RandomBytes(100000, 1)};
  for (const std::string& data : inputs) {
    SCOPED_TRACE(data.size());
    std::string member = dir.WriteFile("ours.gz", Gzip(data));
    std::string by_gzip = dir.Utf8PathOf("by_gzip");
    std::string by_python = dir.Utf8PathOf("by_python");
    // Checks the member's structure, checksum and length first, so that a broken member fails here
    // and not as a difference in content.
    ASSERT_TRUE(RunShell("gzip -t " + Quote(member)));
    // With -c the result goes to standard output and the packed file stays, which the Python step
    // below still needs.
    ASSERT_TRUE(RunShell("gzip -dc " + Quote(member) + " > " + Quote(by_gzip)));
    EXPECT_EQ(ReadFile(by_gzip), data);
    ASSERT_TRUE(RunShell(std::string("/usr/bin/python3 -c \"") + kPythonGunzip + "\" " +
                         Quote(member) + " > " + Quote(by_python)));
    EXPECT_EQ(ReadFile(by_python), data);
  }
}

// Covers the opposite direction, with a header that is longer than the fixed part: the reader must
// step over the stored name to find the deflate data.
TEST(ReferenceToolsTest, WeReadMembersThatGzipWritesWithTheFileName) {
  TempDir dir;
  const std::string inputs[] = {"", SampleText(), RandomBytes(70000, 2)};
  for (const std::string& data : inputs) {
    // The levels make gzip search for repeats with different effort, so the same text can arrive
    // as different deflate streams.
    for (const char* level : {"-1", "-6", "-9"}) {
      SCOPED_TRACE(testing::Message() << data.size() << " " << level);
      std::string file = dir.WriteFile("payload.json", data);
      std::string packed = dir.Utf8PathOf("payload.json.gz");
      // The file is named as an argument because gzip has no name to store when it reads standard
      // input. With -c the source file stays in place.
      ASSERT_TRUE(
          RunShell(std::string("gzip -c ") + level + " " + Quote(file) + " > " + Quote(packed)));
      std::string member = ReadFile(packed);
      // The fixed gzip header takes 10 bytes. This stops the test before the index and the substr
      // below could go out of range.
      ASSERT_GT(member.size(), 10u);
      // Byte 3 holds the header's flags, and bit 0x08 says that a file name follows.
      ASSERT_NE(member[3] & 0x08, 0) << "gzip stores the name";
      // The name comes right after the 10 fixed bytes, without its directory. "payload.json" has
      // 12 characters and is stored with a closing zero byte, hence 13; the expected string takes
      // the literal's own terminator along.
      EXPECT_EQ(member.substr(10, 13), std::string("payload.json", 13));
      EXPECT_EQ(Gunzip(member, data.size()), data);
    }
  }
}

TEST(ReferenceToolsTest, WeReadMembersThatPythonWrites) {
  TempDir dir;
  // Joins 5700 bytes that pack well to 3000 that do not, so one member has to carry both sorts of
  // data.
  std::string data = SampleText() + RandomBytes(3000, 3);
  std::string file = dir.WriteFile("data.bin", data);
  std::string plain = dir.Utf8PathOf("plain.gz");
  std::string named = dir.Utf8PathOf("named.gz");
  // gzip.compress is given only the data, so this member carries no file name.
  ASSERT_TRUE(
      RunShell("/usr/bin/python3 -c \"import gzip, sys; "
               "open(sys.argv[2], 'wb').write(gzip.compress(open(sys.argv[1], 'rb').read()))\" " +
               Quote(file) + " " + Quote(plain)));
  // GzipFile is told a name to store, and a fixed mtime keeps the header the same on every run.
  // f.close() writes the remaining data and the trailer with checksum and length.
  ASSERT_TRUE(
      RunShell("/usr/bin/python3 -c \"import gzip, sys; "
               "f = gzip.GzipFile(filename='name.txt', mode='wb', mtime=1700000000, "
               "fileobj=open(sys.argv[2], 'wb')); "
               "f.write(open(sys.argv[1], 'rb').read()); f.close()\" " +
               Quote(file) + " " + Quote(named)));
  std::string named_member = ReadFile(named);
  ASSERT_GT(named_member.size(), 10u);
  // Makes sure that the name really is in the header; otherwise both members would test the same
  // header form.
  ASSERT_NE(named_member[3] & 0x08, 0);
  EXPECT_EQ(Gunzip(ReadFile(plain), data.size()), data);
  EXPECT_EQ(Gunzip(named_member, data.size()), data);
}

// Random bytes of every length from 0 to 64, both directions, both alphabets. One shell runs
// all the tools, since starting processes is the slow part.
TEST(ReferenceToolsTest, Base64MatchesCoreutilsBothWays) {
  TempDir dir;
  // One tool to compare with: `name` becomes part of the file names, `command` is what the shell
  // runs, and `web_safe` selects the matching alphabet in our encoder.
  struct Tool {
    const char* name;
    const char* command;
    bool web_safe;
  };
  // The two alphabets differ in two characters: base64url has '-' and '_' where the standard one
  // has '+' and '/'.
  const Tool tools[] = {{"url", "basenc --base64url", true}, {"std", "base64", false}};
  // Sizes 0 to 64 take in every remainder modulo 3, and so every ending: no '=', one or two.
  constexpr size_t kMaxSize = 64;
  std::vector<std::string> inputs;
  // The script changes into the directory first, so the loop can use short relative names. If cd
  // fails, the loop is skipped and the script reports failure.
  std::string script =
      "cd " + Quote(dir.Utf8Path()) + " && for n in $(seq 0 " + std::to_string(kMaxSize) + "); do ";
  for (size_t size = 0; size <= kMaxSize; ++size) {
    // The loop starts at 0 and adds one input per size, so inputs[size] is the input of that size;
    // the checks at the end rely on this. The seed moves with the size, so the inputs are not
    // prefixes of one another.
    inputs.push_back(RandomBytes(size, static_cast<uint32_t>(100 + size)));
    dir.WriteFile("bytes_" + std::to_string(size), inputs.back());
    for (const Tool& tool : tools) {
      std::string ours;
      // The result must equal the tool's output byte for byte, and coreutils pads: one byte
      // becomes two letters and "==".
      ASSERT_TRUE(EncodeBase64(inputs.back(), &ours, tool.web_safe, true));
      dir.WriteFile(std::string("ours_") + tool.name + "_" + std::to_string(size), ours);
    }
  }
  for (const Tool& tool : tools) {
    // -w0 turns off line wrapping, which by default sets in after 76 characters: 64 bytes encode
    // to 88. For each size the tool encodes our input and also decodes our encoding.
    script += std::string(tool.command) + " -w0 bytes_$n > theirs_" + tool.name + "_$n && " +
              tool.command + " -d ours_" + tool.name + "_$n > decoded_" + tool.name + "_$n && ";
  }
  // "true" completes the chain that the last && leaves open. If a command in the chain fails,
  // "exit 1" ends the script at once, so one failure is enough to fail the test.
  script += "true || exit 1; done";
  ASSERT_TRUE(RunShell(script));

  for (size_t size = 0; size <= kMaxSize; ++size) {
    for (const Tool& tool : tools) {
      SCOPED_TRACE(testing::Message() << tool.command << " " << size);
      std::string suffix = std::string(tool.name) + "_" + std::to_string(size);
      std::string theirs = ReadFile(dir.Utf8PathOf("theirs_" + suffix));
      EXPECT_EQ(ReadFile(dir.Utf8PathOf("ours_" + suffix)), theirs);
      std::string decoded;
      // The decoder is not told which alphabet it gets, so the same call has to read both.
      ASSERT_TRUE(DecodeBase64(theirs, &decoded));
      EXPECT_EQ(decoded, inputs[size]);
      EXPECT_EQ(ReadFile(dir.Utf8PathOf("decoded_" + suffix)), inputs[size]);
    }
  }
}

// setw applies to one output only and so is repeated for each byte. The unary plus turns the byte
// into an int, which prints as a number: a tab comes out as "09".
std::string Hex(const std::string& bytes) {
  std::ostringstream out;
  for (unsigned char byte : bytes) out << std::hex << std::setw(2) << std::setfill('0') << +byte;
  return out.str();
}

// Strings of bytes that are mostly not UTF-8 but close to it: lead bytes of every length,
// continuation bytes, the bytes that never occur, controls, and whole sequences.
std::string RandomAlmostUtf8(std::mt19937* random) {
  // Neighbouring pieces can join into sequences that are in none of them: ED, A0, 80 encodes a
  // surrogate, and C0, 80 is an overlong zero. As the pieces are C strings, no text contains a
  // zero byte.
  static const char* const kPieces[] = {"a",
                                        "\"",
                                        "\\",
                                        "/",
                                        "\x01",
                                        "\x1F",
                                        "\x7F",
                                        "\x80",
                                        "\xBF",
                                        "\xC0",
                                        "\xC1",
                                        "\xC2",
                                        "\xDF",
                                        "\xE0",
                                        "\xE1",
                                        "\xED",
                                        "\xEF",
                                        "\xF0",
                                        "\xF4",
                                        "\xF5",
                                        "\xFF",
                                        "\xA0",
                                        "\x9F",
                                        "\x90",
                                        "\x8F",
                                        "\xC3\xA9",
                                        "\xE2\x82\xAC",
                                        "\xF0\x9F\x98\x80",
                                        "\xED\x9F\xBF",
                                        "\xEE\x80\x80",
                                        "\xF4\x8F\xBF\xBF",
                                        "\xEF\xBF\xBD"};
  std::string text;
  // Gives 0 to 7 pieces, so the empty string occurs too.
  size_t pieces = (*random)() % 8;
  for (size_t i = 0; i < pieces; ++i)
    text += kPieces[(*random)() % (sizeof(kPieces) / sizeof(kPieces[0]))];
  return text;
}

// Every string, UTF-8 or not, writes as JSON that Python reads (strictly) as the text that
// Python's own UTF-8 decoder makes of the bytes, with U+FFFD for what is not UTF-8.
TEST(ReferenceToolsTest, PythonReadsOurJsonStringsAsItDecodesTheirBytes) {
  TempDir dir;
  std::mt19937 random(20261216);
  std::string cases;
  for (int i = 0; i < 3000; ++i) {
    std::string text = RandomAlmostUtf8(&random);
    // As a value and as a key.
    cases += Hex(text) + " " + WriteJsonText(Variant(std::vector<Variant>{Variant(text)})) + " " +
             WriteJsonText(Variant(std::map<Variant, Variant>{{Variant(text), Variant(1)}})) + "\n";
  }
  // Each line holds the bytes in hex, the text as an array element and the text as a key. No piece
  // contains a space, so spaces can separate the fields.
  std::string input = dir.WriteFile("cases.txt", cases);
  // split(' ') keeps an empty first field, which the empty string produces; a plain split() would
  // drop it. The file is read as ASCII, so the check also fails if our writer leaves a character
  // beyond ASCII unescaped. Byte FF, for example, must come back as U+FFFD.
  std::string script = dir.WriteFile("check.py", R"(
import json, sys
bad = 0
for line in open(sys.argv[1], encoding='ascii'):
    raw, as_value, as_key = line.split(' ')
    text = bytes.fromhex(raw).decode('utf-8', 'replace')
    try:
        ok = json.loads(as_value) == [text] and json.loads(as_key) == {text: 1}
    except ValueError as error:
        ok = False
    if not ok:
        bad += 1
        print('mismatch:', raw, as_value, as_key.strip(), file=sys.stderr)
sys.exit(1 if bad else 0)
)");
  EXPECT_TRUE(RunShell("/usr/bin/python3 " + Quote(script) + " " + Quote(input)));
}

// Texts made of pieces of JSON, mostly not JSON: our reader takes exactly those that Python's
// json module takes under RFC 8259's rules where Python is lenient (no NaN or infinities, no
// repeated names, no unpaired surrogates), and reads the same value from them.
TEST(ReferenceToolsTest, OurJsonReaderAgreesWithPythonsOnWhatIsJson) {
  // Pieces combine into valid texts and near misses: "0" and "5" give "05", which is not JSON.
  // Some test limits on their own: 1e400 is beyond a double, 1e-400 rounds to zero, and
  // 12345678901234567890 is beyond a signed 64-bit integer.
  static const char* const kPieces[] = {"[",
                                        "]",
                                        "{",
                                        "}",
                                        ",",
                                        ":",
                                        " ",
                                        "\n",
                                        "\t",
                                        "\"a\"",
                                        "\"b\"",
                                        "\"\"",
                                        "0",
                                        "1",
                                        "7",
                                        "-",
                                        "+",
                                        ".",
                                        "e",
                                        "E",
                                        "5",
                                        "00",
                                        "1.5",
                                        "-0",
                                        "1e400",
                                        "1e-400",
                                        "12345678901234567890",
                                        "-9223372036854775808",
                                        "true",
                                        "false",
                                        "null",
                                        "nul",
                                        "NaN",
                                        "Infinity",
                                        "x",
                                        "'",
                                        "\"\\u00e9\"",
                                        "\"\\ud83d\\ude00\"",
                                        "\"\\ud83d\"",
                                        "\"\\ude00\"",
                                        "\"\\x41\"",
                                        "\"\\n\"",
                                        "\"\\/\"",
                                        "\"\xC3\xA9\"",
                                        "\"\xFF\"",
                                        "\"\xED\xA0\x80\"",
                                        "\"\t\"",
                                        "\"\\u0000\"",
                                        "//",
                                        "/*",
                                        "*/",
                                        "\\",
                                        "\"",
                                        "\xEF\xBB\xBF",
                                        "{\"a\":1}",
                                        "[1,2]",
                                        "\"a\":"};
  TempDir dir;
  LogCapture capture;  // Every refusal is logged.
  std::mt19937 random(20261217);
  std::string cases;
  int taken_count = 0;
  int refused_count = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    size_t pieces = 1 + random() % 7;
    for (size_t j = 0; j < pieces; ++j) {
      text += kPieces[random() % (sizeof(kPieces) / sizeof(kPieces[0]))];
    }
    Variant value = ParseJsonText(text.c_str());
    // A refusal shows as a null value. Without "null" in the text, a null result can only mean
    // that it was refused.
    bool taken = !value.is_null() || text.find("null") != std::string::npos;
    // "null" among the pieces leaves it open whether null was read or refused.
    if (value.is_null() && taken) continue;
    // A value that was taken is written out again and compared through that text, so our writer
    // takes part in the check. A lone "-" marks a refusal and cannot be confused with hex digits.
    cases += Hex(text) + " " + (taken ? Hex(WriteJsonText(value)) : "-") + "\n";
    ++(taken ? taken_count : refused_count);
  }
  // Both kinds in numbers.
  EXPECT_GT(taken_count, 1000);
  EXPECT_GT(refused_count, 1000);
  std::string input = dir.WriteFile("cases.txt", cases);
  // The hooks make Python as strict as our reader: NaN and Infinity, repeated names and numbers
  // beyond a double raise ValueError. Our rewritten value goes through the same read() as the
  // original text, so both sides turn large integers into doubles alike: 12345678901234567890 is
  // compared as a double, not digit by digit.
  std::string script = dir.WriteFile("check.py", R"(
import json, math, sys

def refuse(*args):
    raise ValueError('not JSON')

def unique(pairs):
    if len(set(name for name, _ in pairs)) != len(pairs):
        raise ValueError('repeated name')
    return dict(pairs)

def finite(text):
    value = float(text)
    if math.isinf(value):
        raise ValueError('beyond double')
    return value

def number(text):
    value = int(text)
    # Beyond 64 bits, our reader keeps integers as doubles.
    return value if -2**63 <= value < 2**63 else finite(text)

def check_text(value):
    if isinstance(value, str):
        value.encode('utf-8')  # Refuses unpaired surrogates.
    elif isinstance(value, list):
        for element in value:
            check_text(element)
    elif isinstance(value, dict):
        for name, element in value.items():
            check_text(name)
            check_text(element)

def read(text):
    value = json.loads(text.decode('utf-8'), parse_constant=refuse, parse_float=finite,
                       parse_int=number, object_pairs_hook=unique)
    check_text(value)
    return value

bad = 0
for line in open(sys.argv[1], encoding='ascii'):
    raw, ours = line.split()
    text = bytes.fromhex(raw)
    try:
        theirs = read(text)
        taken = True
    except (ValueError, UnicodeError, RecursionError):
        taken = False
    if taken != (ours != '-') or (taken and read(bytes.fromhex(ours)) != theirs):
        bad += 1
        print('disagree:', repr(text), 'python takes' if taken else 'python refuses', ours,
              file=sys.stderr)
sys.exit(1 if bad else 0)
)");
  // The script exits with 1 on any disagreement, after printing each one to standard error. An
  // exception that it does not catch fails the test as well.
  EXPECT_TRUE(RunShell("/usr/bin/python3 " + Quote(script) + " " + Quote(input)));
}

}  // namespace
}  // namespace firebase

// A payload is read by tools that we did not write: Python's base64 (web-safe alphabet, with
// the padding we leave out restored) and gzip modules must give back the JSON text.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "firebase/heartbeat/heartbeat_controller.h"
#include "testing/temp_dir.h"

namespace firebase {
namespace {

using testing_support::TempDir;

// Python's modulo is never negative, so 10 characters gain -10 % 4 = 2 padding signs and 12 gain
// none. The script stands between double quotes in the shell command, so it uses only single
// quotes itself.
const char kPythonDecode[] =
    "import base64, gzip, sys; "
    "text = open(sys.argv[1]).read(); "
    "text += '=' * (-len(text) % 4); "
    "open(sys.argv[2], 'wb').write(gzip.decompress(base64.urlsafe_b64decode(text)))";

std::string DecodeWithPython(const std::string& payload) {
  TempDir dir;
  const std::string in = dir.WriteFile("payload", payload);
  const std::string out = dir.Utf8PathOf("text");
  const std::string command =
      std::string("/usr/bin/python3 -c \"") + kPythonDecode + "\" '" + in + "' '" + out + "'";
  // A failed run does not stop the helper: if no output file was written, the stream yields an
  // empty string and the caller's comparison fails too.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream text(out, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(text), std::istreambuf_iterator<char>());
}

TEST(HeartbeatPayloadReferenceTest, PythonReadsThePayloadAsItsJsonText) {
  HeartbeatLog one;
  one.heartbeats["A"] = {"D1", "D2"};
  HeartbeatLog several;
  several.last_logged_date = "2024-03-07";
  several.heartbeats["tarvel/1.0 fire-core/2.0"] = {"2024-03-01", "2024-03-07"};
  // The bytes C3 A9 are U+00E9, expected as an escape in the JSON. This agent comes second because
  // C3 sorts after the "t" of the other key.
  several.heartbeats["\xc3\xa9t\xc3\xa9 \"q\" \\"] = {"2024-02-29"};
  const struct {
    HeartbeatLog log;
    std::string json;
  } cases[] = {
      {one, R"({"heartbeats":[{"agent":"A","dates":["D1","D2"]}],"version":"2"})"},
      {several,
       R"({"heartbeats":[{"agent":"tarvel/1.0 fire-core/2.0","dates":["2024-03-01","2024-03-07"]},)"
       R"({"agent":"\u00E9t\u00E9 \"q\" \\","dates":["2024-02-29"]}],"version":"2"})"},
  };
  for (const auto& c : cases) {
    const std::string payload = HeartbeatController::EncodePayload(c.log);
    ASSERT_FALSE(payload.empty());
    EXPECT_EQ(DecodeWithPython(payload), c.json);
    // Our own decoder must give the same text as Python for the same payload.
    EXPECT_EQ(HeartbeatController::DecodePayload(payload), c.json);
  }
}

}  // namespace
}  // namespace firebase

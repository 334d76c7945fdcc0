/*
 * Runs method calls through a real engine object, with a test peer in the place of the Dart side,
 * and compares the reply bytes exactly. One test covers the three kinds of answer, the other the
 * messages that never reach the handler.
 */
#include "platform/flutter/client_wrapper/method_channel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/flutter/client_wrapper/flutter_engine.h"
#include "platform/flutter/client_wrapper/flutter_project.h"
#include "testing/dart_peer.h"
#include "testing/stderr_capture.h"

namespace flutter {
namespace {

using Bytes = std::vector<uint8_t>;

class MethodChannelTest : public ::testing::Test {
 protected:
  MethodChannelTest() : engine_(EngineProject(L"data")), peer_(engine_.engine()) {}

  // The result of Send is dereferenced unchecked, so this suits only calls that are sure to get a
  // reply.
  Bytes Call(const std::string& method, const EncodableValue& arguments) {
    return *peer_.Send("test/methods", StandardMethodCodec::GetInstance().EncodeMethodCall(
                                           MethodCall{method, arguments}));
  }

  // Declared before the peer, which is built from its handle and so must also be destroyed first.
  FlutterEngine engine_;
  testing_support::DartPeer peer_;
};

TEST_F(MethodChannelTest, AnswersSuccessErrorAndNotImplemented) {
  MethodChannel channel(engine_.messenger(), "test/methods");
  channel.SetMethodCallHandler([](const MethodCall& call, std::unique_ptr<MethodResult> result) {
    if (call.method_name == "echo") {
      result->Success(call.arguments);
    } else if (call.method_name == "fail") {
      result->Error("bad", "went wrong");
    } else {
      result->NotImplemented();
    }
  });
  // The leading 0 marks success; then come the int32 type byte 3 and the value 7, low byte first.
  EXPECT_EQ(Call("echo", EncodableValue(int32_t{7})), (Bytes{0, 3, 7, 0, 0, 0}));
  // The leading 1 marks an error. Each text is type 7, its length and its characters, and the
  // final 0 is the null details.
  EXPECT_EQ(Call("fail", EncodableValue()), (Bytes{1, 7, 3, 'b', 'a', 'd', 7, 10, 'w', 'e', 'n',
                                                   't', ' ', 'w', 'r', 'o', 'n', 'g', 0}));
  EXPECT_EQ(Call("other", EncodableValue()), Bytes{}) << "not implemented: the empty reply";
}

TEST_F(MethodChannelTest, BytesThatAreNotACallGetTheEmptyReply) {
  MethodChannel channel(engine_.messenger(), "test/methods");
  int calls = 0;
  channel.SetMethodCallHandler([&calls](const MethodCall&, std::unique_ptr<MethodResult> result) {
    ++calls;
    result->Success();
  });
  // In order: no bytes, a null and an integer where the name belongs, a name without arguments,
  // and a byte left over after null arguments.
  const Bytes kNotCalls[] = {{}, {0}, {3, 1, 0, 0, 0, 0}, {7, 1, 'm'}, {7, 1, 'm', 0, 0}};
  for (const Bytes& message : kNotCalls) {
    testing_support::StderrCapture stderr_text;
    EXPECT_EQ(peer_.Send("test/methods", message), Bytes{});
    EXPECT_EQ(stderr_text.Lines(),
              std::vector<std::string>{"Unable to decode method call on channel test/methods"});
  }
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace flutter

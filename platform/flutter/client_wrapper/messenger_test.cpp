/*
 * Exercises messaging from both ends of one engine: handlers are set through the messenger or a
 * channel, and a DartPeer on the same engine plays the Dart side. Send returns the reply's bytes,
 * while Post returns a PendingReply whose state and completion count can be examined. The rule
 * behind many of the cases is that a message completes exactly once, by a reply or by the engine's
 * end. The remaining tests cover plugin registrars, the order in which plugins are destroyed, and
 * the project's paths.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/flutter/client_wrapper/basic_message_channel.h"
#include "platform/flutter/client_wrapper/binary_messenger.h"
#include "platform/flutter/client_wrapper/flutter_engine.h"
#include "platform/flutter/client_wrapper/flutter_project.h"
#include "platform/flutter/client_wrapper/plugin.h"
#include "platform/flutter/client_wrapper/plugin_registrar_manager.h"
#include "platform/flutter/client_wrapper/plugin_registrar_windows.h"
#include "platform/flutter/client_wrapper/standard_message_codec.h"
#include "platform/flutter/embedder/flutter_windows.h"
#include "testing/dart_peer.h"
#include "testing/stderr_capture.h"

namespace flutter {
namespace {

using Bytes = std::vector<uint8_t>;
using testing_support::DartPeer;
using testing_support::PendingReply;
using testing_support::StderrCapture;

// Compared as a whole line of standard error, so a change of wording in the messenger must be made
// here too.
const char kDuplicateResponse[] =
    "Error: Response can be set only once. Ignoring duplicate response.";

class MessengerTest : public ::testing::Test {
 protected:
  MessengerTest() : engine_(EngineProject(L"data")), peer_(engine_.engine()) {}

  // Declared before peer_, which is built from its handle; members are destroyed in reverse, so
  // the peer goes while the engine object still exists.
  FlutterEngine engine_;
  DartPeer peer_;
};

TEST_F(MessengerTest, ChannelWithoutHandlerGetsTheEmptyReply) {
  EXPECT_EQ(peer_.Send("nobody.listens", {1, 2, 3}), Bytes{});
}

TEST_F(MessengerTest, HandlerGetsTheBytesAndItsReplyReachesTheDartSide) {
  Bytes received;
  engine_.messenger()->SetMessageHandler(
      "echo", [&received](const uint8_t* message, size_t size, const BinaryReply& reply) {
        received.assign(message, message + size);
        // Reversing the bytes, {1, 2, 3} to {3, 2, 1}, tells a real answer apart from the message
        // merely coming back.
        Bytes answer(received.rbegin(), received.rend());
        reply(answer.data(), answer.size());
      });
  EXPECT_EQ(peer_.Send("echo", {1, 2, 3}), (Bytes{3, 2, 1}));
  EXPECT_EQ(received, (Bytes{1, 2, 3}));
  EXPECT_EQ(peer_.Send("echo.other", {1}), Bytes{}) << "handlers are per exact name";
}

TEST_F(MessengerTest, SettingAHandlerReplacesAndAnEmptyOneRemoves) {
  // Builds handlers that differ only in the byte they answer with, so the reply shows which one is
  // installed. The byte is captured by value because the handler outlives this call.
  auto answer_with = [](uint8_t byte) {
    return [byte](const uint8_t*, size_t, const BinaryReply& reply) { reply(&byte, 1); };
  };
  engine_.messenger()->SetMessageHandler("c", answer_with(1));
  engine_.messenger()->SetMessageHandler("c", answer_with(2));
  EXPECT_EQ(peer_.Send("c", {}), Bytes{2});
  engine_.messenger()->SetMessageHandler("c", nullptr);
  EXPECT_EQ(peer_.Send("c", {}), Bytes{});
}

TEST_F(MessengerTest, SecondReplyIsReportedAndNotSent) {
  engine_.messenger()->SetMessageHandler(
      "twice", [](const uint8_t*, size_t, const BinaryReply& reply) {
        const uint8_t first = 1, second = 2;
        BinaryReply copy = reply;  // Copies share the once-only state.
        // This call uses up the single reply that both objects share, so the copy's byte 2 ends as
        // an error line instead of a second completion.
        reply(&first, 1);
        copy(&second, 1);
      });
  StderrCapture stderr_text;
  // There is no wait before the checks: the test relies on the handler having run and replied by
  // the time Post returns.
  std::shared_ptr<PendingReply> pending = peer_.Post("twice", {});
  EXPECT_EQ(pending->bytes(), Bytes{1});
  EXPECT_EQ(pending->completions(), 1);
  EXPECT_EQ(stderr_text.Lines(), std::vector<std::string>{kDuplicateResponse});
}

TEST_F(MessengerTest, ReplyMayComeLaterFromAnotherThread) {
  BinaryReply kept;
  // The reply is taken by value so that it can be moved out and called after the handler has
  // returned.
  engine_.messenger()->SetMessageHandler(
      "later", [&kept](const uint8_t*, size_t, BinaryReply reply) { kept = std::move(reply); });
  std::shared_ptr<PendingReply> pending = peer_.Post("later", {});
  EXPECT_EQ(pending->state(), PendingReply::State::kWaiting);
  std::thread replier([&kept] {
    const uint8_t byte = 9;
    kept(&byte, 1);
  });
  // The join makes sure the thread is done with `kept`; Wait then blocks until the reply has
  // completed the message.
  replier.join();
  pending->Wait();
  EXPECT_EQ(pending->bytes(), Bytes{9});
}

TEST_F(MessengerTest, UnansweredMessageIsDroppedWhenTheEngineEnds) {
  engine_.messenger()->SetMessageHandler("silent",
                                         [](const uint8_t*, size_t, const BinaryReply&) {});
  std::shared_ptr<PendingReply> pending = peer_.Post("silent", {});
  // Letting go of the reply object without calling it does not answer the message, so it still
  // waits until the engine ends.
  EXPECT_EQ(pending->state(), PendingReply::State::kWaiting);
  // Ending the engine here is compatible with the fixture, whose later destruction finds a null
  // handle and does nothing.
  engine_.ShutDown();
  EXPECT_EQ(pending->state(), PendingReply::State::kDropped);
  EXPECT_EQ(pending->completions(), 1);
}

TEST_F(MessengerTest, ReplyAfterTheEngineEndedSendsNothing) {
  BinaryReply kept;
  engine_.messenger()->SetMessageHandler(
      "late", [&kept](const uint8_t*, size_t, BinaryReply reply) { kept = std::move(reply); });
  std::shared_ptr<PendingReply> pending = peer_.Post("late", {});
  // From here on `kept` outlives the engine and the messenger it came from; calling it must be
  // harmless.
  engine_.ShutDown();
  const uint8_t byte = 1;
  StderrCapture stderr_text;
  kept(&byte, 1);  // The messenger is unavailable: nothing is sent, nothing breaks.
  EXPECT_EQ(pending->state(), PendingReply::State::kDropped);
  EXPECT_EQ(pending->completions(), 1);
  EXPECT_EQ(stderr_text.text(), "");
}

TEST_F(MessengerTest, RepliesRacingTheEngineShutdownCompleteEachMessageOnce) {
  // Repeated because the outcome depends on timing. A message may end answered or dropped, and
  // both are accepted; one left waiting or completed twice is a failure.
  for (int round = 0; round < 50; ++round) {
    auto engine = std::make_unique<FlutterEngine>(EngineProject(L"data"));
    DartPeer peer(engine->engine());
    std::vector<BinaryReply> kept;
    engine->messenger()->SetMessageHandler(
        "race",
        [&kept](const uint8_t*, size_t, const BinaryReply& reply) { kept.push_back(reply); });
    std::vector<std::shared_ptr<PendingReply>> pending(8);
    // The handler fills `kept` on this thread while posting, so the vector is complete before the
    // replier starts to read it.
    for (auto& message : pending) message = peer.Post("race", {});
    std::thread replier([&kept] {
      for (BinaryReply& reply : kept) reply(nullptr, 0);
    });
    // Must come before the join: waiting for the replier first would leave nothing to race
    // against.
    engine.reset();
    replier.join();
    for (const auto& message : pending) {
      EXPECT_NE(message->state(), PendingReply::State::kWaiting);
      EXPECT_EQ(message->completions(), 1);
    }
  }
}

// At the C interface: messages that wait at the same time are answered in any order, each
// reply reaching its own sender, over and over as the messenger reuses what answered messages
// leave behind; a handle answered before is ignored. (The engine also says so on its own
// standard error, which on Windows is not this program's.)
TEST_F(MessengerTest, WaitingMessagesAreAnsweredInAnyOrderAndEachOnlyOnce) {
  FlutterDesktopMessengerRef messenger = FlutterDesktopEngineGetMessenger(engine_.engine());
  std::vector<const FlutterDesktopMessageResponseHandle*> handles;
  // A C callback cannot capture, so the vector travels as user data. The lambda stores the handle
  // and returns without answering, which leaves the message waiting.
  FlutterDesktopMessengerSetCallback(
      messenger, "held",
      [](FlutterDesktopMessengerRef, const FlutterDesktopMessage* message, void* user_data) {
        static_cast<std::vector<const FlutterDesktopMessageResponseHandle*>*>(user_data)->push_back(
            message->response_handle);
      },
      &handles);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // Starting empty keeps handles[i] and pending[i] about the same message in each round.
    handles.clear();
    std::vector<std::shared_ptr<PendingReply>> pending;
    for (uint8_t i = 0; i < 12; ++i) pending.push_back(peer_.Post("held", {i}));
    ASSERT_EQ(handles.size(), pending.size());
    // Odd ones first, backwards, then the even ones.
    std::vector<size_t> order;
    // Counts 11, 9, down to 1; the next subtraction wraps the unsigned index to a huge value,
    // which fails the comparison and ends the loop.
    for (size_t i = pending.size() - 1; i < pending.size(); i -= 2) order.push_back(i);
    for (size_t i = 0; i < pending.size(); i += 2) order.push_back(i);
    for (size_t i : order) {
      // The reply names its message, 100 for the first and 111 for the last, so an answer
      // delivered to the wrong sender shows up as a wrong byte.
      const uint8_t reply = static_cast<uint8_t>(100 + i);
      FlutterDesktopMessengerSendResponse(messenger, handles[i], &reply, 1);
    }
    for (size_t i = 0; i < pending.size(); ++i) {
      EXPECT_EQ(pending[i]->bytes(), Bytes{static_cast<uint8_t>(100 + i)}) << i;
      EXPECT_EQ(pending[i]->completions(), 1) << i;
    }
    const uint8_t again = 1;
    // handles[0] was answered in the loop above. The new byte 1 must neither replace the 100 nor
    // raise the completion count.
    FlutterDesktopMessengerSendResponse(messenger, handles[0], &again, 1);
    EXPECT_EQ(pending[0]->completions(), 1);
    EXPECT_EQ(pending[0]->bytes(), Bytes{100});
  }
  // Removes the callback while `handles` still exists, since the registration holds its address.
  FlutterDesktopMessengerSetCallback(messenger, "held", nullptr, nullptr);
}

TEST_F(MessengerTest, ExceptionFromAHandlerIsContainedAndAnsweredEmpty) {
  // Throws before any reply, so the empty answer the sender gets has to come from the messenger.
  engine_.messenger()->SetMessageHandler("throws", [](const uint8_t*, size_t, const BinaryReply&) {
    throw std::runtime_error("boom");
  });
  StderrCapture stderr_text;
  EXPECT_EQ(peer_.Send("throws", {1}), Bytes{});
  EXPECT_EQ(stderr_text.Lines(),
            std::vector<std::string>{"Error: the handler of channel throws failed: boom"});
}

TEST_F(MessengerTest, HandlerMayReplaceItselfWhileRunning) {
  BinaryMessenger* messenger = engine_.messenger();
  messenger->SetMessageHandler("self",
                               [messenger](const uint8_t*, size_t, const BinaryReply& reply) {
                                 // Removes the very handler that is executing, so the messenger
                                 // must keep it alive until it returns, and the reply below must
                                 // still go through. The second Send then finds no handler.
                                 messenger->SetMessageHandler("self", nullptr);
                                 const uint8_t byte = 5;
                                 reply(&byte, 1);
                               });
  EXPECT_EQ(peer_.Send("self", {}), Bytes{5});
  EXPECT_EQ(peer_.Send("self", {}), Bytes{});
}

TEST_F(MessengerTest, ChannelDecodesHandsOnAndEncodesTheReply) {
  const StandardMessageCodec& codec = StandardMessageCodec::GetInstance();
  BasicMessageChannel<> channel(engine_.messenger(), "typed", &codec);
  // The channel hands over a decoded value and encodes the answer, so the handler sees no bytes: 4
  // comes back as the list of 4 and "ok".
  channel.SetMessageHandler([](const EncodableValue& message, const MessageReply<>& reply) {
    reply(EncodableValue(EncodableList{message, EncodableValue("ok")}));
  });
  EXPECT_EQ(peer_.SendValue("typed", EncodableValue(int32_t{4}), codec),
            EncodableValue(EncodableList{EncodableValue(int32_t{4}), EncodableValue("ok")}));
  channel.SetMessageHandler(nullptr);
  // The byte 0x00 is an encoded null and would decode, so the empty answer comes from the removed
  // handler rather than from a failed decode.
  EXPECT_EQ(peer_.Send("typed", {0x00}), Bytes{});
}

TEST_F(MessengerTest, ChannelAnswersUndecodableMessagesEmptyWithoutCallingTheHandler) {
  // Raises while it reads anything of type 128, as a codec extension may on a malformed body.
  class RaisingSerializer : public StandardCodecSerializer {
   protected:
    EncodableValue ReadValueOfType(uint8_t type, ByteStreamReader* stream) const override {
      // Only this type raises; the rest go to the base class, so ordinary values still decode.
      if (type == 128) throw std::bad_variant_access();
      return StandardCodecSerializer::ReadValueOfType(type, stream);
    }
  };
  // The codec is obtained by this object's address, and static storage keeps that address valid
  // after the test has returned.
  static const RaisingSerializer serializer;
  BasicMessageChannel<> channel(engine_.messenger(), "strict",
                                &StandardMessageCodec::GetInstance(&serializer));
  int calls = 0;
  channel.SetMessageHandler([&calls](const EncodableValue&, const MessageReply<>& reply) {
    ++calls;
    reply(EncodableValue());
  });
  StderrCapture stderr_text;
  // A string that announces nine bytes but brings one, so the decoder runs out of input.
  EXPECT_EQ(peer_.Send("strict", {0x07, 0x09, 'x'}), Bytes{});
  // A list of one element whose type is 128, so the exception starts inside a nested read. It must
  // end the same way as the short string: an error line, an empty answer and no handler call.
  EXPECT_EQ(peer_.Send("strict", {0x0C, 0x01, 128}), Bytes{});
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(stderr_text.text(),
            "Unable to decode message on channel strict\n"
            "Unable to decode message on channel strict\n");
  // Shows that the channel still works after the two failures, and that no bytes at all count as a
  // valid message.
  EXPECT_EQ(peer_.Send("strict", {}), Bytes{0x00}) << "an empty message is null";
  EXPECT_EQ(calls, 1);
}

// Leaves its name in the log when destroyed, which makes the order of destruction visible. The log
// is borrowed and must outlive the plugin.
class RecordingPlugin : public Plugin {
 public:
  RecordingPlugin(std::vector<std::string>* log, std::string name)
      : log_(log), name_(std::move(name)) {}
  ~RecordingPlugin() override { log_->push_back(name_); }

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

TEST(PluginRegistrarTest, OneRegistrarPerNameAndOneWrapperPerRegistrar) {
  FlutterEngine engine(EngineProject(L"data"));
  FlutterDesktopPluginRegistrarRef a = engine.GetRegistrarForPlugin("PluginA");
  FlutterDesktopPluginRegistrarRef b = engine.GetRegistrarForPlugin("PluginB");
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, b);
  // Asking again under the same name yields the same registrar, so a plugin may look its registrar
  // up more than once.
  EXPECT_EQ(engine.GetRegistrarForPlugin("PluginA"), a);
  PluginRegistrarManager& manager = PluginRegistrarManager::GetInstance();
  // The manager also returns one wrapper per registrar; a fresh one on each call would lose the
  // plugins added to an earlier one.
  EXPECT_EQ(manager.GetRegistrar(a), manager.GetRegistrar(a));
  EXPECT_EQ(manager.GetRegistrar(a)->registrar(), a);
  EXPECT_NE(manager.GetRegistrar(a), manager.GetRegistrar(b));
}

TEST(PluginRegistrarTest, RegistrarMessengerServesTheEnginesChannels) {
  FlutterEngine engine(EngineProject(L"data"));
  DartPeer peer(engine.engine());
  PluginRegistrarWindows* registrar =
      PluginRegistrarManager::GetInstance().GetRegistrar(engine.GetRegistrarForPlugin("P"));
  // Set through the registrar but reached by a peer attached to the engine, so both lead to the
  // same channels.
  registrar->messenger()->SetMessageHandler("p",
                                            [](const uint8_t*, size_t, const BinaryReply& reply) {
                                              const uint8_t byte = 7;
                                              reply(&byte, 1);
                                            });
  EXPECT_EQ(peer.Send("p", {}), Bytes{7});
}

TEST(PluginRegistrarTest, PluginsGoWithTheEngineInReverseOrder) {
  std::vector<std::string> destroyed;
  {
    // Lives in an inner block so that its end, and with it the plugins' destruction, happens while
    // `destroyed` can still be written to and then checked.
    FlutterEngine engine(EngineProject(L"data"));
    PluginRegistrarManager& manager = PluginRegistrarManager::GetInstance();
    PluginRegistrarWindows* first = manager.GetRegistrar(engine.GetRegistrarForPlugin("First"));
    PluginRegistrarWindows* second = manager.GetRegistrar(engine.GetRegistrarForPlugin("Second"));
    first->AddPlugin(std::make_unique<RecordingPlugin>(&destroyed, "first.1"));
    first->AddPlugin(std::make_unique<RecordingPlugin>(&destroyed, "first.2"));
    second->AddPlugin(std::make_unique<RecordingPlugin>(&destroyed, "second"));
    EXPECT_TRUE(destroyed.empty());
  }
  // Last in, first out on both levels: the registrar obtained later goes first, and within the
  // first registrar the plugin added last precedes the earlier one.
  EXPECT_EQ(destroyed, (std::vector<std::string>{"second", "first.2", "first.1"}));
}

TEST(EngineProjectTest, AssetPathsAreInTheDataFolder) {
  EngineProject project(L"data");
  // The doubled backslash is one character in the path, and the relative folder is kept as given.
  EXPECT_EQ(project.assets_path(), L"data\\flutter_assets");
  EXPECT_EQ(project.icu_data_path(), L"data\\icudtl.dat");
  EXPECT_EQ(project.aot_library_path(), L"data\\app.so");
  EXPECT_EQ(project.dart_entrypoint(), "");
  EXPECT_TRUE(project.dart_entrypoint_arguments().empty());
}

}  // namespace
}  // namespace flutter

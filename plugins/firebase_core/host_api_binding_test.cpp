// The channel binding of both host APIs, end to end: bytes from the Dart-side peer through the
// in-process engine to a mocked API and back.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/flutter/client_wrapper/flutter_engine.h"
#include "platform/flutter/client_wrapper/flutter_project.h"
#include "plugins/firebase_core/channel_names.h"
#include "plugins/firebase_core/core_firebase_options.h"
#include "plugins/firebase_core/core_initialize_response.h"
#include "plugins/firebase_core/firebase_app_host_api.h"
#include "plugins/firebase_core/firebase_core_host_api.h"
#include "testing/dart_peer.h"
#include "testing/stderr_capture.h"

namespace firebase_core_windows {
namespace {

using Bytes = std::vector<uint8_t>;
using flutter::CustomEncodableValue;
using flutter::EncodableList;
using flutter::EncodableMap;
using flutter::EncodableValue;
using testing::_;
using testing::Invoke;
using testing::StrictMock;
using testing::Throw;
using testing::WithArg;
using testing_support::DartPeer;
using testing_support::StderrCapture;

using channels::kDelete;
using channels::kInitializeApp;
using channels::kInitializeCore;
using channels::kOptionsFromResource;
// A using-declaration keeps the original name, so the two shortened names need constants of their
// own.
constexpr const char* kSetDataCollection = channels::kSetAutomaticDataCollectionEnabled;
constexpr const char* kSetResourceManagement = channels::kSetAutomaticResourceManagementEnabled;

// The names are what the Dart side sends on; spelled out here once, so that a change to the
// shared constants cannot go unnoticed.
TEST(ChannelNamesTest, AreTheDartSideNames) {
  // The prefix is typed out instead of being taken from the constants; otherwise both sides of the
  // comparison would change together.
  const std::string prefix = "dev.flutter.pigeon.firebase_core_platform_interface.";
  const std::vector<std::string> expected = {
      prefix + "FirebaseCoreHostApi.initializeApp",
      prefix + "FirebaseCoreHostApi.initializeCore",
      prefix + "FirebaseCoreHostApi.optionsFromResource",
      prefix + "FirebaseAppHostApi.setAutomaticDataCollectionEnabled",
      prefix + "FirebaseAppHostApi.setAutomaticResourceManagementEnabled",
      prefix + "FirebaseAppHostApi.delete",
  };
  // Vector equality covers length and order as well as text, so adding, dropping or reordering an
  // entry of kAll also fails here.
  EXPECT_EQ(std::vector<std::string>(std::begin(channels::kAll), std::end(channels::kAll)),
            expected);
}

using ResponseResult = std::function<void(ErrorOr<CoreInitializeResponse>)>;
using ListResult = std::function<void(ErrorOr<EncodableList>)>;
using OptionsResult = std::function<void(ErrorOr<CoreFirebaseOptions>)>;
using ErrorResult = std::function<void(std::optional<FlutterError>)>;

// Each operation receives its result callback by value, so a test's action decides when and with
// what the operation completes. The tests wrap the mocks in StrictMock: a call without a matching
// expectation fails the test, which is how "never reaches the API" is checked without naming any
// call.
class MockCoreApi : public FirebaseCoreHostApi {
 public:
  MOCK_METHOD(void, InitializeApp,
              (const std::string& app_name, const CoreFirebaseOptions& request,
               ResponseResult result),
              (override));
  MOCK_METHOD(void, InitializeCore, (ListResult result), (override));
  MOCK_METHOD(void, OptionsFromResource, (OptionsResult result), (override));
};

class MockAppApi : public FirebaseAppHostApi {
 public:
  MOCK_METHOD(void, SetAutomaticDataCollectionEnabled,
              (const std::string& app_name, bool enabled, ErrorResult result), (override));
  MOCK_METHOD(void, SetAutomaticResourceManagementEnabled,
              (const std::string& app_name, bool enabled, ErrorResult result), (override));
  MOCK_METHOD(void, Delete, (const std::string& app_name, ErrorResult result), (override));
};

// Serves the app API's channels too: the messages encoded for them hold only standard values,
// while the custom records go to initializeApp alone.
Bytes Encode(const EncodableValue& value) {
  return *FirebaseCoreHostApi::ChannelCodec().EncodeMessage(value);
}

EncodableValue Custom(const CoreFirebaseOptions& options) {
  return EncodableValue(CustomEncodableValue(options));
}
EncodableValue Custom(const CoreInitializeResponse& response) {
  return EncodableValue(CustomEncodableValue(response));
}

// The envelope for an exception: its text sits where a reported error has its code, the word
// "Error" where the message goes, and the details are null. That makes three elements, against one
// for a success.
EncodableValue BareTextError(const std::string& text) {
  return EncodableValue(
      EncodableList{EncodableValue(text), EncodableValue("Error"), EncodableValue()});
}

// What the standard library in use says for the failures the binding reports by text.
std::string OutOfRangeText(size_t size) {
  // Index `size` is the first one past the end, so at() throws for every size. The text may quote
  // the index and the length, so `size` must equal the length of the list the binding fails on: 1
  // for a message that holds only the app name, because position 1 is read next.
  try {
    EncodableList list(size);
    const EncodableValue& element = list.at(size);
    (void)element;
  } catch (const std::out_of_range& exception) {
    return exception.what();
  }
  return "";
}
std::string VariantAccessText() {
  try {
    // The value holds an integer, so asking for a string throws. The test cases expect this same
    // text whether the binding wanted a list, a string, a bool or a custom value.
    const std::string& text = std::get<std::string>(EncodableValue(1));
    (void)text;
  } catch (const std::bad_variant_access& exception) {
    return exception.what();
  }
  return "";
}
std::string AnyCastText() {
  try {
    // The any holds an int. Casting to a reference throws on a type mismatch; the pointer form of
    // any_cast would return null and give no text to compare.
    std::any value(1);
    const CoreFirebaseOptions& options = std::any_cast<const CoreFirebaseOptions&>(value);
    (void)options;
  } catch (const std::bad_any_cast& exception) {
    return exception.what();
  }
  return "";
}

const CoreFirebaseOptions kOptions("key", "app-id", "sender", "project");

// Binds both strict mocks to one engine under the plain channel names, with no suffix. A test sets
// its expectations on a mock, sends through the peer and compares the reply.
class HostApiBindingTest : public ::testing::Test {
 protected:
  HostApiBindingTest() : engine_(flutter::EngineProject(L"data")), peer_(engine_.engine()) {
    FirebaseCoreHostApi::BindChannels(engine_.messenger(), &core_);
    FirebaseAppHostApi::BindChannels(engine_.messenger(), &app_);
  }

  // The decoded reply to `message`; fails the test when none came, it was empty, or it does
  // not decode.
  EncodableValue Call(const std::string& channel, const Bytes& message) {
    std::optional<Bytes> reply = peer_.Send(channel, message);
    // An empty reply counts as a failure here because it is what an unbound channel or an
    // undecodable message yields. Tests that expect one call peer_.Send directly.
    if (!reply || reply->empty()) {
      ADD_FAILURE() << "no reply on " << channel;
      // ADD_FAILURE records the failure without leaving the function, which the ASSERT macros
      // cannot do in one that returns a value. The null returned here equals none of the expected
      // envelopes, which are lists.
      return EncodableValue();
    }
    std::unique_ptr<EncodableValue> decoded =
        FirebaseCoreHostApi::ChannelCodec().DecodeMessage(*reply);
    if (!decoded) {
      ADD_FAILURE() << "undecodable reply on " << channel;
      return EncodableValue();
    }
    return *decoded;
  }
  // Encodes first, so EncodableValue() arrives as an encoded null, whereas Bytes{} picks the
  // overload above and arrives as a message of no bytes at all.
  EncodableValue Call(const std::string& channel, const EncodableValue& message) {
    return Call(channel, Encode(message));
  }

  // Declared before the engine: the handlers point to them until the engine has ended.
  StrictMock<MockCoreApi> core_;
  StrictMock<MockAppApi> app_;
  flutter::FlutterEngine engine_;
  // Built from engine_, so it has to be declared after it; it is also destroyed before it.
  DartPeer peer_;
};

TEST_F(HostApiBindingTest, InitializeAppHandsOverItsArgumentsAndRepliesWithTheResponse) {
  CoreInitializeResponse response(
      "app", kOptions, EncodableMap{{EncodableValue("plugin"), EncodableValue(EncodableMap{})}});
  // WithArg<2> passes on only the third argument, the result callback. Matching "app" and kOptions
  // exactly shows that both arguments survived the decoding.
  EXPECT_CALL(core_, InitializeApp("app", kOptions, _))
      .WillOnce(
          WithArg<2>(Invoke([&response](const ResponseResult& result) { result(response); })));
  Bytes reply =
      *peer_.Send(kInitializeApp, Encode(EncodableList{EncodableValue("app"), Custom(kOptions)}));
  // ASSERT rather than EXPECT: the next check reads three bytes and must not run on a shorter
  // reply.
  ASSERT_GE(reply.size(), 3u);
  // Pins the raw bytes: a list (0x0C) of one element (1) whose type is the response record (0x82).
  // Decoding alone would miss a changed type number, since the same codec writes and reads it.
  EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 3), (Bytes{0x0C, 1, 0x82}));
  EXPECT_EQ(*FirebaseCoreHostApi::ChannelCodec().DecodeMessage(reply),
            EncodableValue(EncodableList{Custom(response)}));
}

// A success is a list of exactly one element, the operation's value, or null for operations that
// return nothing.
TEST_F(HostApiBindingTest, SuccessfulOperationsReplyWithOneElement) {
  CoreInitializeResponse response("app", kOptions, EncodableMap{});
  EXPECT_CALL(core_, InitializeCore(_)).WillOnce(Invoke([&response](const ListResult& result) {
    result(EncodableList{Custom(response)});
  }));
  EXPECT_CALL(core_, OptionsFromResource(_)).WillOnce(Invoke([](const OptionsResult& result) {
    result(kOptions);
  }));
  // Distinct names and opposite flags for the two setters would expose channels wired to the wrong
  // method.
  EXPECT_CALL(app_, SetAutomaticDataCollectionEnabled("a", true, _))
      .WillOnce(WithArg<2>(Invoke([](const ErrorResult& result) { result(std::nullopt); })));
  EXPECT_CALL(app_, SetAutomaticResourceManagementEnabled("b", false, _))
      .WillOnce(WithArg<2>(Invoke([](const ErrorResult& result) { result(std::nullopt); })));
  EXPECT_CALL(app_, Delete("c", _)).WillOnce(WithArg<1>(Invoke([](const ErrorResult& result) {
    result(std::nullopt);
  })));

  const EncodableValue null_result(EncodableList{EncodableValue()});
  // Two lists deep: the outer one is the envelope, the inner one is the operation's own result,
  // here holding a single response.
  EXPECT_EQ(Call(kInitializeCore, Bytes{}),
            EncodableValue(EncodableList{EncodableValue(EncodableList{Custom(response)})}));
  EXPECT_EQ(Call(kOptionsFromResource, Bytes{}), EncodableValue(EncodableList{Custom(kOptions)}));
  EXPECT_EQ(Call(kSetDataCollection, EncodableList{EncodableValue("a"), EncodableValue(true)}),
            null_result);
  EXPECT_EQ(Call(kSetResourceManagement, EncodableList{EncodableValue("b"), EncodableValue(false)}),
            null_result);
  EXPECT_EQ(Call(kDelete, EncodableList{EncodableValue("c"), EncodableValue(7)}), null_result)
      << "extra positions are ignored";
}

// Operations that return a value and those that only report an optional error must produce the
// same three-element envelope.
TEST_F(HostApiBindingTest, ReportedErrorsReplyWithCodeMessageAndDetails) {
  // The details are a map, not text, to show that a structured value passes through unchanged.
  const FlutterError error("code", "message",
                           EncodableValue(EncodableMap{{EncodableValue("k"), EncodableValue(1)}}));
  const EncodableValue expected(
      EncodableList{EncodableValue("code"), EncodableValue("message"), error.details()});
  EXPECT_CALL(core_, InitializeApp(_, _, _))
      .WillOnce(WithArg<2>(Invoke([&error](const ResponseResult& result) { result(error); })));
  EXPECT_CALL(core_, InitializeCore(_)).WillOnce(Invoke([&error](const ListResult& result) {
    result(error);
  }));
  EXPECT_CALL(core_, OptionsFromResource(_)).WillOnce(Invoke([&error](const OptionsResult& result) {
    result(error);
  }));
  EXPECT_CALL(app_, Delete(_, _)).WillOnce(WithArg<1>(Invoke([&error](const ErrorResult& result) {
    result(error);
  })));

  EXPECT_EQ(Call(kInitializeApp, EncodableList{EncodableValue("a"), Custom(kOptions)}), expected);
  EXPECT_EQ(Call(kInitializeCore, EncodableValue()), expected);
  EXPECT_EQ(Call(kOptionsFromResource, EncodableValue()), expected);
  EXPECT_EQ(Call(kDelete, EncodableList{EncodableValue("a")}), expected);
}

// No expectations are set, so an operation that reached either strict mock would fail the test on
// top of the text comparison.
TEST_F(HostApiBindingTest, BadArgumentsAreAnsweredWithTextAndNeverReachTheApi) {
  const EncodableValue null;
  const EncodableValue name("a");
  // The rows also fix the order of the checks. A list holding only null reports the null app name,
  // not the missing second position, so the name is examined before position 1 is read. A null
  // argument has a message of its own, while a missing or wrongly typed one gives the standard
  // exception's text: an integer 1 is not accepted as a bool, and a response record in place of
  // the options fails in the any_cast.
  const struct {
    const char* channel;
    EncodableValue message;
    std::string text;
  } cases[] = {
      {kInitializeApp, EncodableList{null, Custom(kOptions)}, "app_name_arg unexpectedly null."},
      {kInitializeApp, EncodableList{null}, "app_name_arg unexpectedly null."},
      {kInitializeApp, EncodableList{name, null}, "initialize_app_request_arg unexpectedly null."},
      {kSetDataCollection, EncodableList{null, EncodableValue(true)},
       "app_name_arg unexpectedly null."},
      {kSetDataCollection, EncodableList{name, null}, "enabled_arg unexpectedly null."},
      {kSetResourceManagement, EncodableList{null, null}, "app_name_arg unexpectedly null."},
      {kSetResourceManagement, EncodableList{name, null}, "enabled_arg unexpectedly null."},
      {kDelete, EncodableList{null}, "app_name_arg unexpectedly null."},
      // Standard exceptions, answered with their own text.
      {kDelete, EncodableList{}, OutOfRangeText(0)},
      {kInitializeApp, EncodableList{name}, OutOfRangeText(1)},
      {kSetDataCollection, EncodableList{name}, OutOfRangeText(1)},
      {kDelete, EncodableList{EncodableValue(1)}, VariantAccessText()},
      {kDelete, EncodableValue("not a list"), VariantAccessText()},
      {kDelete, null, VariantAccessText()},
      {kInitializeApp, EncodableList{name, EncodableValue("options")}, VariantAccessText()},
      {kInitializeApp, EncodableList{EncodableValue(true), Custom(kOptions)}, VariantAccessText()},
      {kSetResourceManagement, EncodableList{name, EncodableValue(1)}, VariantAccessText()},
      {kInitializeApp,
       EncodableList{name, Custom(CoreInitializeResponse("x", kOptions, EncodableMap{}))},
       AnyCastText()},
  };
  for (const auto& c : cases) {
    // EXPECT lets the remaining rows run after a mismatch; the channel and text printed here tell
    // which row failed.
    EXPECT_EQ(Call(c.channel, c.message), BareTextError(c.text)) << c.channel << " " << c.text;
  }
}

// The mocks throw before using their result callback, so the single reply has to come from the
// binding. The two exception types have only std::exception as a common base, and both must be
// answered with what().
TEST_F(HostApiBindingTest, ExceptionsFromTheApiAreAnsweredWithTheirText) {
  EXPECT_CALL(app_, Delete(_, _)).WillOnce(Throw(std::runtime_error("boom")));
  EXPECT_CALL(core_, InitializeCore(_)).WillOnce(Throw(std::logic_error("wrong")));
  EXPECT_EQ(Call(kDelete, EncodableList{EncodableValue("a")}), BareTextError("boom"));
  EXPECT_EQ(Call(kInitializeCore, EncodableValue()), BareTextError("wrong"));
}

TEST_F(HostApiBindingTest, ArgumentlessOperationsAcceptAnyMessage) {
  // The count has to equal the number of entries in `messages`, as each is sent once to each
  // operation. It also proves that no message was answered without reaching the API.
  EXPECT_CALL(core_, InitializeCore(_))
      .Times(4)
      .WillRepeatedly(Invoke([](const ListResult& result) { result(EncodableList{}); }));
  EXPECT_CALL(core_, OptionsFromResource(_))
      .Times(4)
      .WillRepeatedly(Invoke([](const OptionsResult& result) { result(kOptions); }));
  const EncodableValue messages[] = {EncodableValue(), EncodableValue("text"),
                                     EncodableValue(EncodableList{EncodableValue()}),
                                     EncodableValue(EncodableMap{})};
  for (const EncodableValue& message : messages) {
    // The outer list is the envelope and the inner, empty one is the result; an empty result still
    // gives a non-empty reply.
    EXPECT_EQ(Call(kInitializeCore, message),
              EncodableValue(EncodableList{EncodableValue(EncodableList{})}));
    EXPECT_EQ(Call(kOptionsFromResource, message), EncodableValue(EncodableList{Custom(kOptions)}));
  }
}

// Unlike bad arguments, which get an error envelope, these messages fail while being decoded,
// before any argument can be looked at. The reply is empty and a line goes to stderr.
TEST_F(HostApiBindingTest, MalformedRecordsAreAnsweredEmptyAndNeverReachTheApi) {
  // A list of two: the string "a" (type 0x07, length 1), then an options record (0x81) whose body
  // is an empty string where a list of fields is expected.
  Bytes not_a_list{0x0C, 2, 0x07, 1, 'a', 0x81, 0x07, 0};
  // Here the record's body is a list, but it holds just three empty strings, fewer fields than the
  // options need.
  Bytes short_options{0x0C, 2, 0x07, 1, 'a', 0x81, 0x0C, 3, 0x07, 0, 0x07, 0, 0x07, 0};
  StderrCapture stderr_text;
  // Send returns an optional, so comparing with Bytes{} demands an answer that is empty; no answer
  // at all would not be equal.
  EXPECT_EQ(peer_.Send(kInitializeApp, not_a_list), Bytes{});
  EXPECT_EQ(peer_.Send(kInitializeApp, short_options), Bytes{});
  // A response record (0x82) with a null body. Delete takes no record, yet the message still
  // fails, because it is decoded whole before the name is read.
  EXPECT_EQ(peer_.Send(kDelete, Bytes{0x0C, 1, 0x82, 0x00}), Bytes{});
  // The list announces one string but ends before the string's length.
  EXPECT_EQ(peer_.Send(kDelete, Bytes{0x0C, 1, 0x07}), Bytes{}) << "truncated";
  const std::string initialize_app_line =
      std::string("Unable to decode message on channel ") + kInitializeApp;
  const std::string delete_line = std::string("Unable to decode message on channel ") + kDelete;
  // One line for each of the four messages, in the order they were sent: two for initializeApp,
  // then two for delete.
  EXPECT_EQ(stderr_text.Lines(), (std::vector<std::string>{initialize_app_line, initialize_app_line,
                                                           delete_line, delete_line}));
}

// An operation may keep its callback beyond the call and complete it later; the first completion
// decides the reply and a second one changes nothing.
TEST_F(HostApiBindingTest, ResultMayComeLaterFromAnotherThreadButOnlyOnce) {
  ErrorResult kept;
  EXPECT_CALL(app_, Delete("a", _)).WillOnce(WithArg<1>(Invoke([&kept](ErrorResult result) {
    // The lambda takes the callback by value, so it can move it out and let it outlive the
    // handler's call.
    kept = std::move(result);
  })));
  auto pending = peer_.Post(kDelete, Encode(EncodableList{EncodableValue("a")}));
  // The handler has returned by now with the callback merely stored, so returning must not send a
  // reply by itself.
  EXPECT_FALSE(pending->answered());
  StderrCapture stderr_text;
  std::thread later([&kept] { kept(std::nullopt); });
  // Joining before the second call fixes the order: the success from the thread comes first, the
  // "late" error second.
  later.join();
  kept(FlutterError("late"));
  // Still the one-element success, not the three-element envelope of the "late" error.
  EXPECT_EQ(*FirebaseCoreHostApi::ChannelCodec().DecodeMessage(pending->bytes()),
            EncodableValue(EncodableList{EncodableValue()}));
  // The peer's own count: the duplicate is dropped before it gets there.
  EXPECT_EQ(pending->completions(), 1);
  EXPECT_EQ(stderr_text.Lines(),
            std::vector<std::string>{
                "Error: Response can be set only once. Ignoring duplicate response."});
}

// Uses an engine of its own, since the fixture has already bound the plain names. The mocks come
// before the engine for the same reason as in the fixture.
TEST(HostApiBindChannelsTest, SuffixIsAppendedWithADot) {
  StrictMock<MockCoreApi> core;
  StrictMock<MockAppApi> app;
  flutter::FlutterEngine engine(flutter::EngineProject(L"data"));
  DartPeer peer(engine.engine());
  FirebaseCoreHostApi::BindChannels(engine.messenger(), &core, "second");
  FirebaseAppHostApi::BindChannels(engine.messenger(), &app, "second");
  EXPECT_CALL(core, InitializeCore(_)).WillOnce(Invoke([](const ListResult& result) {
    result(EncodableList{});
  }));
  EXPECT_CALL(app, Delete("a", _)).WillOnce(WithArg<1>(Invoke([](const ErrorResult& result) {
    result(std::nullopt);
  })));
  const Bytes delete_message = Encode(EncodableList{EncodableValue("a")});
  for (const char* channel : {kInitializeApp, kInitializeCore, kOptionsFromResource,
                              kSetDataCollection, kSetResourceManagement, kDelete}) {
    // With a suffix given, the plain names get no handler, so whatever is sent to them is answered
    // empty.
    EXPECT_EQ(peer.Send(channel, delete_message), Bytes{}) << channel << " unbound";
  }
  // Only non-emptiness is checked here; the WillOnce expectations above prove that both calls
  // reached the mocks.
  EXPECT_NE(peer.Send(std::string(kInitializeCore) + ".second", Bytes{}), Bytes{});
  EXPECT_NE(peer.Send(std::string(kDelete) + ".second", delete_message), Bytes{});
}

TEST(HostApiBindChannelsTest, EmptySuffixBindsTheExactNames) {
  StrictMock<MockAppApi> app;
  flutter::FlutterEngine engine(flutter::EngineProject(L"data"));
  DartPeer peer(engine.engine());
  FirebaseAppHostApi::BindChannels(engine.messenger(), &app, "");
  EXPECT_CALL(app, Delete("a", _)).WillOnce(WithArg<1>(Invoke([](const ErrorResult& result) {
    result(std::nullopt);
  })));
  const Bytes message = Encode(EncodableList{EncodableValue("a")});
  // The dot is added only together with a suffix, so the name with a trailing dot must stay
  // unbound.
  EXPECT_EQ(peer.Send(std::string(kDelete) + ".", message), Bytes{});
  EXPECT_NE(peer.Send(kDelete, message), Bytes{});
}

TEST(HostApiBindChannelsTest, BindingNoApiRemovesTheHandlers) {
  StrictMock<MockCoreApi> core;
  StrictMock<MockAppApi> app;
  flutter::FlutterEngine engine(flutter::EngineProject(L"data"));
  DartPeer peer(engine.engine());
  FirebaseCoreHostApi::BindChannels(engine.messenger(), &core);
  FirebaseAppHostApi::BindChannels(engine.messenger(), &app);
  EXPECT_CALL(core, InitializeCore(_)).WillOnce(Invoke([](const ListResult& result) {
    result(EncodableList{});
  }));
  // Shows that the channel was bound to begin with; otherwise the empty replies below would prove
  // nothing about the removal.
  EXPECT_NE(peer.Send(kInitializeCore, Bytes{}), Bytes{});

  FirebaseCoreHostApi::BindChannels(engine.messenger(), nullptr);
  FirebaseAppHostApi::BindChannels(engine.messenger(), nullptr);
  // A name and a bool suit both setters, and delete ignores the extra position, so a handler left
  // in place would reach a strict mock. On initializeApp the bool is not an options record, which
  // a remaining handler would answer with an error envelope, not an empty reply.
  const Bytes message = Encode(EncodableList{EncodableValue("a"), EncodableValue(true)});
  for (const char* channel : {kInitializeApp, kInitializeCore, kOptionsFromResource,
                              kSetDataCollection, kSetResourceManagement, kDelete}) {
    EXPECT_EQ(peer.Send(channel, message), Bytes{}) << channel;
  }
}

// The later binding takes over the channel without unbinding first. `first` has no expectations,
// so a message still routed to it would fail the test, and `second` must receive exactly one.
TEST(HostApiBindChannelsTest, BindingAgainReplacesTheApi) {
  StrictMock<MockAppApi> first;
  StrictMock<MockAppApi> second;
  flutter::FlutterEngine engine(flutter::EngineProject(L"data"));
  DartPeer peer(engine.engine());
  FirebaseAppHostApi::BindChannels(engine.messenger(), &first);
  FirebaseAppHostApi::BindChannels(engine.messenger(), &second);
  EXPECT_CALL(second, Delete("a", _)).WillOnce(WithArg<1>(Invoke([](const ErrorResult& result) {
    result(std::nullopt);
  })));
  EXPECT_NE(peer.Send(kDelete, Encode(EncodableList{EncodableValue("a")})), Bytes{});
}

}  // namespace
}  // namespace firebase_core_windows

/*
 * Tests the options record, the initialize response and the value-or-error result directly, with
 * no messenger or channel involved. The rejection tests start from a valid field list, damage it
 * by replacing an entry or cutting the end, and run the resulting cases through ExpectRejected.
 * The other tests cover wire order, round trips, ownership of the options and which alternative a
 * result holds.
 */
#include "plugins/firebase_core/core_firebase_options.h"

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <variant>

#include "plugins/firebase_core/core_initialize_response.h"
#include "plugins/firebase_core/error_or.h"

namespace firebase_core_windows {
namespace {

using flutter::CustomEncodableValue;
using flutter::EncodableList;
using flutter::EncodableMap;
using flutter::EncodableValue;

// The four texts differ from each other, so two swapped fields would make a comparison fail.
CoreFirebaseOptions Required() { return CoreFirebaseOptions("key", "app", "sender", "project"); }

// `list` with the entry at `position` replaced by `value`.
EncodableList With(EncodableList list, size_t position, EncodableValue value) {
  // `list` is the function's own copy, so the caller's valid list stays intact for the next case.
  // `position` must lie inside the list, as the index is not checked.
  list[position] = std::move(value);
  return list;
}

// One way a field list can be wrong, and the exception that reading it must end in.
struct WrongShape {
  // Added to the failure message, since the cases of one table share a single test.
  const char* name;
  EncodableList list;
  bool bad_any_cast = false;  // Otherwise std::bad_variant_access.
};

// `Record` is the class whose FromFieldList is under test. Neither exception type derives from the
// other, so each branch accepts just its own kind. EXPECT_THROW does not end the test on a
// failure, so the remaining cases still run.
template <typename Record>
void ExpectRejected(const WrongShape& c) {
  if (c.bad_any_cast) {
    EXPECT_THROW(Record::FromFieldList(c.list), std::bad_any_cast) << c.name;
  } else {
    EXPECT_THROW(Record::FromFieldList(c.list), std::bad_variant_access) << c.name;
  }
}

TEST(CoreFirebaseOptionsTest, OptionalFieldsStartAbsentAndCanBeSetAndCleared) {
  CoreFirebaseOptions options = Required();
  EXPECT_EQ(options.database_url(), nullptr);
  // A literal selects the string_view overload, as it cannot convert to a std::string pointer.
  options.set_database_url("");
  // ASSERT rather than EXPECT: a null pointer has to end the test before the next line
  // dereferences it.
  ASSERT_NE(options.database_url(), nullptr);
  EXPECT_EQ(*options.database_url(), "") << "present and empty is not absent";
  std::string bucket = "bucket";
  options.set_storage_bucket(&bucket);
  EXPECT_EQ(*options.storage_bucket(), "bucket");
  // nullptr selects the pointer overload, because a plain pointer conversion ranks above
  // constructing a string_view.
  options.set_storage_bucket(nullptr);
  EXPECT_EQ(options.storage_bucket(), nullptr);
}

TEST(CoreFirebaseOptionsTest, FieldListHasEveryFieldInWireOrder) {
  CoreFirebaseOptions options("k", "a", "s", "p");
  // From here on each text is the field's own wire position, so a misplaced table entry shows up
  // as a number in the wrong slot: tracking_id must come out at index 8.
  options.set_extra_option_4("4");
  options.set_database_url("5");
  options.set_storage_bucket("6");
  options.set_extra_option_7("7");
  options.set_tracking_id("8");
  options.set_extra_option_9("9");
  options.set_extra_option_10("10");
  options.set_extra_option_11("11");
  options.set_extra_option_12("12");
  options.set_extra_option_13("13");
  EncodableList expected{"k", "a", "s", "p", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"};
  EXPECT_EQ(options.ToFieldList(), expected);
  EXPECT_EQ(CoreFirebaseOptions::FromFieldList(expected), options);

  EncodableList required_only = Required().ToFieldList();
  ASSERT_EQ(required_only.size(), 14u);
  // The ten optional positions, 4 to 13, are sent as nulls rather than dropped.
  for (size_t i = 4; i < 14; ++i) EXPECT_TRUE(required_only[i].IsNull()) << i;
}

TEST(CoreFirebaseOptionsTest, FieldListsOfTheWrongShapeAreRejected) {
  const EncodableList valid = Required().ToFieldList();
  // The replaced entries include both ends of the required range, 0 and 3, and the last optional
  // position, 13. The shortened list has thirteen values.
  const WrongShape cases[] = {
      {"null in a required position", With(valid, 0, EncodableValue())},
      {"number in a required position", With(valid, 3, EncodableValue(1))},
      {"number in an optional position", With(valid, 5, EncodableValue(1))},
      {"list in the last optional position", With(valid, 13, EncodableValue(EncodableList{}))},
      {"one field short", EncodableList(valid.begin(), valid.end() - 1)},
      {"empty", EncodableList{}},
  };
  for (const WrongShape& c : cases) ExpectRejected<CoreFirebaseOptions>(c);
  EncodableList longer = valid;
  // Makes fifteen entries; the number at index 14 would be a wrong type in any field, yet is never
  // looked at.
  longer.push_back(EncodableValue(42));
  EXPECT_EQ(CoreFirebaseOptions::FromFieldList(longer), Required()) << "extra entries ignored";
}

CoreInitializeResponse Response() {
  return CoreInitializeResponse(
      "app", Required(), EncodableMap{{EncodableValue("plugin"), EncodableValue(EncodableMap{})}});
}

TEST(CoreInitializeResponseTest, CopiesOwnTheirOptionsAndMovesTakeThem) {
  CoreInitializeResponse original = Response();
  CoreInitializeResponse copy = original;
  // Different addresses together with equal contents show that the record was copied and not
  // shared.
  EXPECT_NE(&copy.options(), &original.options());
  EXPECT_EQ(copy, original);

  CoreInitializeResponse assigned("other", CoreFirebaseOptions("", "", "", ""), EncodableMap{});
  assigned = original;
  EXPECT_NE(&assigned.options(), &original.options());
  EXPECT_EQ(assigned, original);

  // The address is taken before the move, since options() on the moved-from response would
  // dereference a null pointer.
  const CoreFirebaseOptions* options = &original.options();
  CoreInitializeResponse moved = std::move(original);
  EXPECT_EQ(&moved.options(), options);
}

TEST(CoreInitializeResponseTest, FieldListRoundTripsAndKeepsTheFlag) {
  CoreInitializeResponse response = Response();
  EncodableList fields = response.ToFieldList();
  ASSERT_EQ(fields.size(), 4u);
  EXPECT_EQ(fields[0], EncodableValue("app"));
  // The slot holds the options object itself and not a nested field list.
  EXPECT_EQ(std::any_cast<const CoreFirebaseOptions&>(std::get<CustomEncodableValue>(fields[1])),
            Required());
  EXPECT_TRUE(fields[2].IsNull()) << "absent flag";
  EXPECT_EQ(CoreInitializeResponse::FromFieldList(fields), response);

  // Both values are tried because a present false must not be read as an absent flag.
  for (bool flag : {true, false}) {
    fields[2] = EncodableValue(flag);
    CoreInitializeResponse decoded = CoreInitializeResponse::FromFieldList(fields);
    ASSERT_NE(decoded.reserved_flag(), nullptr);
    EXPECT_EQ(*decoded.reserved_flag(), flag);
  }
}

TEST(CoreInitializeResponseTest, FieldListsOfTheWrongShapeAreRejected) {
  const EncodableList valid = Response().ToFieldList();
  // A custom value of the wrong class: it passes the check for a custom value and fails only at
  // the cast to options, hence std::bad_any_cast.
  const EncodableValue response_as_options{CustomEncodableValue(Response())};
  // Several faults at once: the options are checked before the name.
  EncodableList two_faults = With(valid, 1, response_as_options);
  // A numeric name alone would raise std::bad_variant_access, so expecting std::bad_any_cast for
  // this list pins the order of the checks.
  two_faults[0] = EncodableValue(1);
  const WrongShape cases[] = {
      {"null name", With(valid, 0, EncodableValue())},
      {"text for the options", With(valid, 1, EncodableValue("options"))},
      {"number for the flag", With(valid, 2, EncodableValue(1))},
      {"list for the plugin constants", With(valid, 3, EncodableValue(EncodableList{}))},
      {"one field short", EncodableList(valid.begin(), valid.end() - 1)},
      {"another record for the options", With(valid, 1, response_as_options), true},
      {"wrong options and a number for the name", two_faults, true},
  };
  for (const WrongShape& c : cases) ExpectRejected<CoreInitializeResponse>(c);
}

TEST(ErrorOrTest, HoldsEitherAValueOrAnError) {
  ErrorOr<EncodableList> value(EncodableList{EncodableValue(1)});
  EXPECT_FALSE(value.holds_error());
  EXPECT_EQ(value.MoveValueOut(), EncodableList{EncodableValue(1)});

  ErrorOr<EncodableList> error(FlutterError("code", "message", EncodableValue(2)));
  ASSERT_TRUE(error.holds_error());
  EXPECT_EQ(error.error().code(), "code");
  EXPECT_EQ(error.error().message(), "message");
  EXPECT_EQ(error.error().details(), EncodableValue(2));
  // Asking for the alternative that is not held throws instead of returning a default value.
  EXPECT_THROW(error.value(), std::bad_variant_access);
}

}  // namespace
}  // namespace firebase_core_windows

/*
 * Checks the values that travel over platform channels: which kind a constructor picks, how
 * integers widen, and the equality and order that let any value be a map key. The cases go from
 * scalars through floating-point and nested values to custom ones, whose comparison comes from the
 * type they hold. Point brings both == and <, while Opaque brings neither, so the two cover both
 * ways a custom value can compare.
 */
#include "platform/flutter/client_wrapper/encodable_value.h"

#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <limits>
#include <string>
#include <variant>

namespace flutter {
namespace {

struct Point {
  int x;
  int y;
  bool operator==(const Point& other) const { return x == other.x && y == other.y; }
  bool operator<(const Point& other) const { return x != other.x ? x < other.x : y < other.y; }
};

// Has no operator==, and the last test depends on that: adding one would make its copies equal by
// content.
struct Opaque {
  int id;
};

TEST(EncodableValueTest, StringLiteralIsText) {
  EncodableValue value("text");
  ASSERT_TRUE(std::holds_alternative<std::string>(value));
  EXPECT_EQ(std::get<std::string>(value), "text");
  value = "other";
  EXPECT_EQ(std::get<std::string>(value), "other");
}

TEST(EncodableValueTest, LongValueWidensEitherIntegerAndRejectsOtherKinds) {
  EXPECT_EQ(EncodableValue(int32_t{-7}).LongValue(), -7);
  EXPECT_EQ(EncodableValue(int64_t{1} << 40).LongValue(), int64_t{1} << 40);
  EXPECT_THROW(EncodableValue(1.5).LongValue(), std::bad_variant_access);
  EXPECT_THROW(EncodableValue().LongValue(), std::bad_variant_access);
}

TEST(EncodableValueTest, KindsCompareByKindFirst) {
  // Same number, different kinds: never equal, ordered by kind.
  EXPECT_NE(EncodableValue(int32_t{1}), EncodableValue(int64_t{1}));
  // The larger number sorts first because int32_t comes before int64_t in the variant; content is
  // not reached when the kinds differ.
  EXPECT_LT(EncodableValue(int32_t{5}), EncodableValue(int64_t{1}));
  EXPECT_LT(EncodableValue(), EncodableValue(false));
  EXPECT_NE(EncodableValue(EncodableList{}), EncodableValue(EncodableMap{}));
}

TEST(EncodableValueTest, FloatingPointOrderIsTotalSoNaNKeysWork) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The built-in == is false for NaN, and a key that never equals itself would break the strict
  // ordering that std::map needs.
  EXPECT_EQ(EncodableValue(nan), EncodableValue(-nan));
  EXPECT_EQ(EncodableValue(0.0), EncodableValue(-0.0));
  EXPECT_LT(EncodableValue(std::numeric_limits<double>::infinity()), EncodableValue(nan));
  EXPECT_EQ(EncodableValue(std::vector<float>{std::nanf(""), 1.0f}),
            EncodableValue(std::vector<float>{std::nanf(""), 1.0f}));

  // Four assignments leave three entries: the second NaN finds the first one's entry and
  // overwrites 1 with 3. The keys then run -1.0, 2.0, NaN, so the last entry holds 3.
  EncodableMap map;
  map[EncodableValue(nan)] = EncodableValue(1);
  map[EncodableValue(2.0)] = EncodableValue(2);
  map[EncodableValue(nan)] = EncodableValue(3);
  map[EncodableValue(-1.0)] = EncodableValue(4);
  ASSERT_EQ(map.size(), 3u);
  EXPECT_EQ(map.begin()->first, EncodableValue(-1.0));
  EXPECT_EQ(map.rbegin()->second, EncodableValue(3));
}

TEST(EncodableValueTest, NestedValuesCompareByContent) {
  EncodableValue a(EncodableList{
      EncodableValue("x"), EncodableValue(EncodableMap{{EncodableValue(1), EncodableValue()}})});
  // The copy is deep, so the nested change made to b below does not reach a.
  EncodableValue b = a;
  EXPECT_EQ(a, b);
  std::get<EncodableMap>(std::get<EncodableList>(b)[1])[EncodableValue(1)] = EncodableValue(true);
  EXPECT_NE(a, b);
  EXPECT_LT(a, b);  // null < true in the only differing place.
}

TEST(CustomEncodableValueTest, ReachesTheHeldObjectThroughAnyCast) {
  CustomEncodableValue custom(Point{1, 2});
  EXPECT_EQ(std::any_cast<const Point&>(custom).y, 2);
  EXPECT_THROW(std::any_cast<const Opaque&>(custom), std::bad_any_cast);
  EXPECT_EQ(custom.type(), typeid(Point));
}

TEST(CustomEncodableValueTest, BuiltInPlaceAndChangedThroughGetIfItComparesAsItsNewContent) {
  // The first tag picks the variant's alternative, the second the type the custom value builds
  // inside itself; the Point is the constructor argument.
  EncodableValue value(std::in_place_type<CustomEncodableValue>, std::in_place_type<Point>,
                       Point{1, 2});
  // Taken by reference, so that the edit through GetIf lands in `value` itself.
  auto& custom = std::get<CustomEncodableValue>(value);
  EXPECT_EQ(custom.GetIf<Opaque>(), nullptr);
  ASSERT_NE(custom.GetIf<Point>(), nullptr);
  custom.GetIf<Point>()->y = 5;
  EXPECT_EQ(std::any_cast<const Point&>(custom).y, 5);
  // The comparisons are those of the type built in place.
  EXPECT_EQ(value, EncodableValue(CustomEncodableValue(Point{1, 5})));
  EXPECT_LT(EncodableValue(CustomEncodableValue(Point{1, 2})), value);
}

TEST(CustomEncodableValueTest, ComparesWithTheHeldTypesOperators) {
  EncodableValue a(CustomEncodableValue(Point{1, 2}));
  EncodableValue same(CustomEncodableValue(Point{1, 2}));
  EncodableValue other(CustomEncodableValue(Point{1, 3}));
  EXPECT_EQ(a, same);
  EXPECT_NE(a, other);
  EXPECT_LT(a, other);

  // The initializer list keeps the first of equal keys, so the pair for `same` is dropped and two
  // keys remain.
  EncodableMap map{{a, EncodableValue(1)}, {other, EncodableValue(2)}, {same, EncodableValue(3)}};
  EXPECT_EQ(map.size(), 2u);
}

TEST(CustomEncodableValueTest, WithoutEqualityOnlyTheSameObjectIsEqual) {
  EncodableValue a(CustomEncodableValue(Opaque{1}));
  // A copy is what is compared here.
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
  const EncodableValue copy = a;
  // Identity is enough here, whereas the copy holds the same id in another object and is unequal.
  EXPECT_EQ(a, a);
  EXPECT_NE(a, copy);
  EXPECT_NE(EncodableValue(CustomEncodableValue(Opaque{1})),
            EncodableValue(CustomEncodableValue(Point{1, 1})));
}

}  // namespace
}  // namespace flutter

/*
 * Turns short JSON texts into typed field values and checks the value, or the error and the field
 * path that a bad text leaves behind. Tests mostly go through the fixture's Read, which builds a
 * fresh context for field "x", calls the codec for the wanted type and hands back the value with
 * its errors. Errors are collected, not thrown, so one read can report several. Object references
 * cannot be resolved here and are gathered in pending_, which holds those of the latest read.
 */
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/FieldCodec.h"
#include "engine/LayerMask.h"
#include "engine/Math.h"
#include "engine/ProjectSettings.h"
#include "engine/Reflection.h"

namespace engine {
namespace {

using json = nlohmann::json;

// The values leave gaps, so 2 lies between the members and still belongs to none.
enum class Gear { Low = 1, High = 4 };

template <class F>
struct Result {
  F value{};
  std::vector<DataError> errors;
  // Gives an empty string when nothing failed, so a search for an expected message fails cleanly
  // instead of indexing an empty list.
  std::string firstError() const { return errors.empty() ? std::string() : errors[0].message(); }
};

class FieldCodecTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The current settings are static, so the reset keeps one test from seeing what another left.
    ProjectSettings::ResetCurrent();
    registry_.RegisterEnum<Gear>("Gear", {{"Low", Gear::Low}, {"High", Gear::High}});
  }

  template <class F>
  Result<F> Read(const char* text, F start = F{}) {
    FieldReadContext ctx;
    ctx.registry = &registry_;
    ctx.file = "f.json";
    ctx.field = "x";
    Result<F> r;
    r.value = start;
    // The parser itself throws on malformed text, so the bad inputs in these tests are valid JSON
    // of the wrong type, shape or range.
    FieldCodec<F>::Read(json::parse(text), r.value, ctx);
    r.errors = ctx.errors;
    // Replaces the list from the previous read, which is why a refused reference leaves it empty.
    pending_ = std::move(ctx.pending);
    return r;
  }

  TypeRegistry registry_;
  std::vector<PendingReference> pending_;
};

TEST_F(FieldCodecTest, ScalarsCheckTypeAndRange) {
  EXPECT_EQ(Read<int>("2147483647").value, 2147483647);
  // Written as a subtraction because 2147483648 does not fit an int, so its negation would not
  // have type int.
  EXPECT_EQ(Read<int>("-2147483648").value, -2147483647 - 1);
  struct Bad {
    const char* text;
    const char* error;
  };
  const Bad badInts[] = {{"2147483648", "int32 range"}, {"-2147483649", "int32 range"},
                         {"1.5", "expected an integer"}, {"true", "expected an integer"}, {"\"3\"", "expected an integer"}};
  for (const Bad& b : badInts) {
    Result<int> r = Read<int>(b.text, 9);
    EXPECT_NE(r.firstError().find(b.error), std::string::npos) << b.text;
    EXPECT_EQ(r.value, 9) << "a bad value leaves the field as it was";
  }
  EXPECT_EQ(Read<float>("0.1").value, 0.1f);
  EXPECT_EQ(Read<float>("3").value, 3.0f);
  // Fits a double but exceeds the largest float, about 3.4e38.
  EXPECT_NE(Read<float>("1e39").firstError().find("out of range"), std::string::npos);
  EXPECT_EQ(Read<double>("0.1").value, 0.1);
  EXPECT_NE(Read<bool>("1").firstError().find("expected a boolean"), std::string::npos);
  EXPECT_EQ(Read<std::string>("\"a\\u00e9\"").value, "a\xc3\xa9");
  EXPECT_FALSE(Read<std::string>("null").errors.empty());
}

TEST_F(FieldCodecTest, MathTypes) {
  EXPECT_EQ(Read<Vector3>("[1, 2, 3]").value, Vector3(1, 2, 3));
  EXPECT_FALSE(Read<Vector3>("[1, 2]").errors.empty());
  EXPECT_EQ(Read<Vector3>("[1, \"b\", 3]").errors.at(0).field(), "x[1]");
  const Quaternion q = Read<Quaternion>(R"({"euler": [0, 90, 0]})").value;
  // A turn of 90 degrees about y gives y = sin 45 and w = cos 45, both about 0.7071.
  EXPECT_NEAR(q.y, 0.70710677f, 1e-6f);
  EXPECT_NEAR(q.w, 0.70710677f, 1e-6f);
  EXPECT_FALSE(Read<Quaternion>(R"({"eul": [0, 90, 0]})").errors.empty());
  EXPECT_FALSE(Read<Quaternion>(R"({"euler": [0, 90]})").errors.empty());

  const Color orange = Read<Color>("\"#FF8000\"").value;
  EXPECT_EQ(orange.r, 1.0f);
  // Hex 80 is 128, so green is 128 / 255. Six digits leave alpha at 1; eight digits set it from
  // the last two.
  EXPECT_EQ(orange.g, 128.0f / 255.0f);
  EXPECT_EQ(orange.a, 1.0f);
  EXPECT_EQ(Read<Color>("\"#00000000\"").value.a, 0.0f);
  for (const char* bad : {"\"#12345\"", "\"red\"", "\"#GG0000\"", "[1, 0, 0]"})
    EXPECT_FALSE(Read<Color>(bad).errors.empty()) << bad;
  EXPECT_EQ(Read<Rect>("[1, 2, 3, 4]").value.width, 3.0f);
}

TEST_F(FieldCodecTest, LayerMasksFromNumbersOrNames) {
  EXPECT_EQ(Read<LayerMask>("6").value.value, 6);
  // 4294967295 has all 32 bits set, which reads as -1 in a signed mask.
  EXPECT_EQ(Read<LayerMask>("4294967295").value.value, -1) << "every layer";
  // Names give bit positions: layer 0 and layer 5 make 1 + 32 = 33.
  EXPECT_EQ(Read<LayerMask>(R"(["Default", "UI"])").value.value, 1 | (1 << 5));
  Result<LayerMask> unknown = Read<LayerMask>(R"(["Default", "Nope"])");
  ASSERT_EQ(unknown.errors.size(), 1u);
  EXPECT_EQ(unknown.errors[0].field(), "x[1]");
  EXPECT_NE(unknown.firstError().find("unknown layer 'Nope'"), std::string::npos);
  EXPECT_FALSE(Read<LayerMask>("\"Default\"").errors.empty());
}

TEST_F(FieldCodecTest, EnumsByNameOrNumber) {
  EXPECT_EQ(Read<Gear>("\"High\"").value, Gear::High);
  EXPECT_EQ(Read<Gear>("1").value, Gear::Low);
  EXPECT_NE(Read<Gear>("2").firstError().find("no Gear value 2"), std::string::npos);
  EXPECT_NE(Read<Gear>("\"Middle\"").firstError().find("unknown Gear value 'Middle'"), std::string::npos);
  // Without a registration even a number that matches a member is refused.
  enum class Unregistered { A };
  EXPECT_NE(Read<Unregistered>("0").firstError().find("not registered"), std::string::npos);
}

TEST_F(FieldCodecTest, ContainersNameTheElement) {
  EXPECT_EQ(Read<std::vector<int>>("[1, 2, 3]").value.size(), 3u);
  EXPECT_TRUE(Read<std::vector<int>>("[]").value.empty());
  // Reading goes on after a bad element: the second pair fails at its inner index 1, and the third
  // fails as a whole because it has one number instead of two.
  Result<std::vector<std::array<int, 2>>> nested = Read<std::vector<std::array<int, 2>>>("[[1, 2], [3, \"x\"], [1]]");
  ASSERT_EQ(nested.errors.size(), 2u);
  EXPECT_EQ(nested.errors[0].field(), "x[1][1]");
  EXPECT_EQ(nested.errors[1].field(), "x[2]");
  EXPECT_NE(nested.errors[1].message().find("expected 2 elements, found 1"), std::string::npos);
}

TEST_F(FieldCodecTest, CurvesInline) {
  AnimationCurve c = Read<AnimationCurve>(R"({"keys": [[0, 0, 0, 0], [1, 2, 0, 0]], "postWrap": "PingPong"})").value;
  EXPECT_EQ(c.length(), 2);
  EXPECT_EQ(c.postWrapMode, WrapMode::PingPong);
  EXPECT_EQ(c.Evaluate(1.0f), 2.0f);
  // A key needs four numbers; three are refused.
  EXPECT_FALSE(Read<AnimationCurve>(R"({"keys": [[0, 0, 0]]})").errors.empty());
  EXPECT_FALSE(Read<AnimationCurve>(R"({"keys": [], "preWrap": "Sometimes"})").errors.empty());
  EXPECT_FALSE(Read<AnimationCurve>(R"({"points": []})").errors.empty());
}

TEST_F(FieldCodecTest, ObjectReferencesArePendingUntilResolved) {
  EXPECT_TRUE(Read<Ref<GameObject>>("null").errors.empty());
  EXPECT_TRUE(pending_.empty());
  EXPECT_TRUE(Read<Ref<GameObject>>(R"({"ref": 3, "path": "A/B", "component": "Transform"})").errors.empty());
  ASSERT_EQ(pending_.size(), 1u);
  EXPECT_EQ(pending_[0].field, "x");
  // Refused in turn: an id as text, an unknown key, a path that is not text, a bare number and an
  // array.
  for (const char* bad : {R"({"ref": "3"})", R"({"ref": 3, "extra": 1})", R"({"ref": 3, "path": 1})", "5", "[]"}) {
    EXPECT_FALSE(Read<Ref<GameObject>>(bad).errors.empty()) << bad;
    EXPECT_TRUE(pending_.empty()) << bad;
  }
}

TEST_F(FieldCodecTest, PersistentCallShapes) {
  EXPECT_TRUE(Read<UnityEvent<int>>(R"([{"target": {"ref": 1}, "method": "A", "dynamic": true},
                                         {"target": {"ref": 1}, "method": "B", "arg": 2.5},
                                         {"target": {"ref": 1}, "method": "C", "arg": {"ref": 2}}])").errors.empty());
  EXPECT_EQ(pending_.size(), 4u) << "three targets and one object argument";
  struct Bad {
    const char* text;
    const char* error;
  };
  // A call needs a target and a method, and takes its argument from one place: a fixed "arg" or
  // the event's own value through "dynamic". Unknown keys are errors too.
  const Bad bad[] = {
      {R"([{"method": "A"}])", "needs a \"target\""},
      {R"([{"target": {"ref": 1}}])", "needs a \"method\""},
      {R"([{"target": {"ref": 1}, "method": "A", "arg": 1, "dynamic": true}])", "either \"arg\" or \"dynamic\""},
      {R"([{"target": {"ref": 1}, "method": "A", "arg": [1]}])", "\"arg\" must be"},
      {R"([{"target": {"ref": 1}, "method": "A", "when": 1}])", "unknown key \"when\""},
      {R"({"target": {"ref": 1}, "method": "A"})", "expected an array"},
  };
  for (const Bad& b : bad) {
    Result<UnityEvent<int>> r = Read<UnityEvent<int>>(b.text);
    EXPECT_NE(r.firstError().find(b.error), std::string::npos) << b.text << " -> " << r.firstError();
  }
}

TEST_F(FieldCodecTest, ErrorsStopAtFifty) {
  std::string text = "[";
  for (int i = 0; i < 60; ++i) text += std::string(i ? "," : "") + "\"x\"";
  text += "]";
  // Uses its own context because the fixture's Read does not hand back the dropped count. Of 60
  // bad elements, 50 errors are kept and 10 are just counted.
  FieldReadContext ctx;
  std::vector<int> v;
  FieldCodec<std::vector<int>>::Read(json::parse(text), v, ctx);
  EXPECT_EQ(ctx.errors.size(), FieldReadContext::kMaxErrors);
  EXPECT_EQ(ctx.droppedErrors, 10);
}

}  // namespace
}  // namespace engine

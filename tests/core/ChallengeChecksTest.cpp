/*
 * Runs a table of short scenarios through one parameterised test, to pin down where each kind of
 * challenge completes. A row's description is parsed into challenge 1 of level 1-1, the level is
 * built, and the row's action feeds the manager as the bike and scorer would. The result is read
 * only after the frame has ended, because a report becomes a completion there. Many rows come in
 * pairs just either side of a limit, so a changed comparison or rounding shows up as one failing
 * row.
 */
#include <functional>

#include "ChallengeFixture.h"

namespace {

using Check = std::function<void(ChallengeManager&, BikeState&, ComboScorer&)>;

// One row of the table. The description is real input for the parser, so its wording matters,
// while the second text only labels a failure.
struct TypeCase {
  // The marks in the text carry data: {bowl} restricts the challenge to a zone, [mines] names a
  // group of scene objects, and <manual> names a trick, which the actions refer to by number (40
  // here, 48 for <nose manual>, 1 for <tailwhip>).
  const char* description;
  const char* what;
  // Gets the manager, the run's state and the scorer. A row sets up the state or scorer tables
  // first and calls the check last, since the check reads them at that moment.
  Check act;
  bool completes;
};

// Repeats a report within a single frame; a count of zero or less calls nothing.
void Times(int n, const std::function<void()>& f) {
  for (int i = 0; i < n; ++i) f();
}

// One full turn without flips or tricks, which is what "a 360" parses to; a 720 has 2 as its first
// number.
const TrickSegment kSpin(1, 0, {});

// Limits differ by kind. Distances and total hold times are rounded to tenths first, so 19.96 m
// passes for 20 and 1.46 s for 1.5, but a single hold of 2.99 s fails against 3. "At most 2" still
// accepts 2, while "fewer than 3" rejects 3. A minimum of contact pads is judged only by
// ReportComboScore during the run, and a maximum only by ReportRunScore at the end, so the rows
// that use the other call expect no completion.
const TypeCase kCases[] = {
    {"Reach the finish", "obstacle end", [](auto& c, auto&, auto&) { c.CompleteFinishChallenges(); }, true},
    {"Score 10 points", "score below", [](auto& c, auto& s, auto&) { s.Score = 9; c.CheckScore(); }, false},
    {"Score 10 points", "score at target", [](auto& c, auto& s, auto&) { s.Score = 10; c.CheckScore(); }, true},
    {"Score 2000 in one combo {bowl}", "combo in zone", [](auto& c, auto& s, auto&) { s.ZoneTrickName = "bowl"; c.ReportBankedPoints(2000); }, true},
    {"Score 2000 in one combo {bowl}", "combo outside the zone", [](auto& c, auto&, auto&) { c.ReportBankedPoints(5000); }, false},
    {"Score 2000 in one combo {bowl}", "combo below", [](auto& c, auto& s, auto&) { s.ZoneTrickName = "bowl"; c.ReportBankedPoints(1999); }, false},
    {"Land exactly a 360 after 20 metres", "distance rounds up to the target",
     [](auto& c, auto& s, auto&) { s.SurfaceDistance = 19.96f; c.CheckSequence(Combo({kSpin})); }, true},
    {"Land exactly a 360 after 20 metres", "distance rounds below",
     [](auto& c, auto& s, auto&) { s.SurfaceDistance = 19.94f; c.CheckSequence(Combo({kSpin})); }, false},
    {"Land exactly a 360 after 20 metres", "other sequence",
     [](auto& c, auto& s, auto&) { s.SurfaceDistance = 30.0f; c.CheckSequence(Combo({TrickSegment(2, 0, {})})); }, false},
    {"Photo exactly a 360", "no photo", [](auto& c, auto&, auto&) { c.CheckSequence(Combo({kSpin})); }, false},
    {"Photo exactly a 360", "photo this jump",
     [](auto& c, auto& s, auto&) { s.PhotoTakenThisJump = true; c.CheckSequence(Combo({kSpin})); }, true},
    {"Land exactly a 360 to <manual> to a 720", "steps in order",
     [](auto& c, auto&, auto&) { c.CheckSequence(Combo({kSpin, TrickSegment(0, 0, {40}), TrickSegment(2, 0, {})})); }, true},
    {"Land exactly a 360 to <manual> to a 720", "steps out of order",
     [](auto& c, auto&, auto&) { c.CheckSequence(Combo({TrickSegment(2, 0, {}), TrickSegment(0, 0, {40}), kSpin})); }, false},
    {"Land exactly a 360 to <manual> to a 720", "a step missing",
     [](auto& c, auto&, auto&) { c.CheckSequence(Combo({kSpin, TrickSegment(2, 0, {})})); }, false},
    {"Land 3 times a 360", "twice", [](auto& c, auto&, auto&) { Times(2, [&] { c.CountSequence(Combo({kSpin})); }); }, false},
    {"Land 3 times a 360", "three times", [](auto& c, auto&, auto&) { Times(3, [&] { c.CountSequence(Combo({kSpin})); }); }, true},
    {"Finish with at most 2 jumps", "two take-offs",
     [](auto& c, auto&, auto&) { Times(2, [&] { c.CountBikeEvent(); }); c.CheckEventLimitAtFinish(); }, true},
    {"Finish with at most 2 jumps", "three take-offs",
     [](auto& c, auto&, auto&) { Times(3, [&] { c.CountBikeEvent(); }); c.CheckEventLimitAtFinish(); }, false},
    {"Grind a total of 30 metres", "29.9", [](auto& c, auto&, auto&) { c.ReportTotalAirTime(29.9f); }, false},
    {"Grind a total of 30 metres", "30", [](auto& c, auto&, auto&) { c.ReportTotalAirTime(30.0f); }, true},
    {"Grind 15 metres in one landing {rail}", "in zone", [](auto& c, auto& s, auto&) { s.ZoneTrickName = "rail"; c.ReportJumpAirTime(15.0f); }, true},
    {"Grind 15 metres in one landing {rail}", "outside the zone", [](auto& c, auto&, auto&) { c.ReportJumpAirTime(20.0f); }, false},
    {"Land 2 different combos with a 360 and no flips", "two different combos",
     [](auto& c, auto&, auto&) {
       // Both landings contain the required 360 and differ only in the added trick, 2 against 1.
       // That is enough to count as two combos, whereas repeating one of them is not.
       c.CheckNewCombos(Combo({TrickSegment(1, 0, {2})}));
       c.CheckNewCombos(Combo({TrickSegment(1, 0, {1})}));
     }, true},
    {"Land 2 different combos with a 360 and no flips", "the same combo twice",
     [](auto& c, auto&, auto&) { Times(2, [&] { c.CheckNewCombos(Combo({TrickSegment(1, 0, {2})})); }); }, false},
    {"Land 2 different combos with a 360 and no flips", "the required spin alone",
     [](auto& c, auto&, auto&) { Times(2, [&] { c.CheckNewCombos(Combo({kSpin})); }); }, false},
    {"Land 2 different combos with a 360 and no flips", "a flip is not allowed",
     [](auto& c, auto&, auto&) {
       // The flip rules out the first landing, so only the second counts and the total stays at
       // one of two.
       c.CheckNewCombos(Combo({TrickSegment(1, 1, {})}));
       c.CheckNewCombos(Combo({TrickSegment(1, 0, {2})}));
     }, false},
    {"Hold a <manual> for 1.5 seconds in total", "1.46 s rounds to 1.5",
     [](auto& c, auto&, auto& k) { k.trickTimes[40] = 1.46f; c.CheckTrickTimes(); }, true},
    {"Hold a <manual> for 1.5 seconds in total", "1.44 s rounds to 1.4",
     [](auto& c, auto&, auto& k) { k.trickTimes[40] = 1.44f; c.CheckTrickTimes(); }, false},
    {"Hold a <nose manual> for 3 seconds in one go", "one 3 s hold", [](auto& c, auto&, auto&) { c.ReportTrickTime(48, 3.0f); }, true},
    {"Hold a <nose manual> for 3 seconds in one go", "2.99 s", [](auto& c, auto&, auto&) { c.ReportTrickTime(48, 2.99f); }, false},
    {"Hold a <nose manual> for 3 seconds in one go", "another trick", [](auto& c, auto&, auto&) { c.ReportTrickTime(40, 9.0f); }, false},
    {"Land 5 times a <tailwhip>", "five", [](auto& c, auto&, auto& k) { k.trickCounts[1] = 5; c.CheckTrickCounts(); }, true},
    {"Land 5 times a <tailwhip>", "four", [](auto& c, auto&, auto& k) { k.trickCounts[1] = 4; c.CheckTrickCounts(); }, false},
    {"Touch 3 contact pads", "three contacts", [](auto& c, auto&, auto&) { c.ReportComboScore(3); }, true},
    {"Touch 3 contact pads", "two contacts", [](auto& c, auto&, auto&) { c.ReportComboScore(2); }, false},
    {"Touch 3 contact pads", "judged only during the run", [](auto& c, auto&, auto&) { c.ReportRunScore(0); }, false},
    {"Finish with fewer than 3 contact pads", "two at the end", [](auto& c, auto&, auto&) { c.ReportRunScore(2); }, true},
    {"Finish with fewer than 3 contact pads", "three at the end", [](auto& c, auto&, auto&) { c.ReportRunScore(3); }, false},
    {"Finish with fewer than 3 contact pads", "judged only at the end", [](auto& c, auto&, auto&) { c.ReportComboScore(9); }, false},
    {"Finish with no contact pads", "none", [](auto& c, auto&, auto&) { c.ReportRunScore(0); }, true},
    {"Finish with no contact pads", "one", [](auto& c, auto&, auto&) { c.ReportRunScore(1); }, false},
    {"Scare 2 flocks", "two", [](auto& c, auto&, auto&) { Times(2, [&] { c.OnFlockScared(); }); }, true},
    {"Scare 2 flocks", "one", [](auto& c, auto&, auto&) { c.OnFlockScared(); }, false},
    {"Finish scaring fewer than 2 flocks", "one at the end",
     [](auto& c, auto&, auto&) { c.OnFlockScared(); c.CheckFlocksAtFinish(); }, true},
    {"Finish scaring fewer than 2 flocks", "two at the end",
     [](auto& c, auto&, auto&) { Times(2, [&] { c.OnFlockScared(); }); c.CheckFlocksAtFinish(); }, false},
    {"Finish without scaring a flock", "none", [](auto& c, auto&, auto&) { c.CheckFlocksAtFinish(); }, true},
    {"Finish without scaring a flock", "one", [](auto& c, auto&, auto&) { c.OnFlockScared(); c.CheckFlocksAtFinish(); }, false},
    {"Avoid the mines [mines]", "none touched", [](auto& c, auto&, auto&) { c.CheckNoCollectAtFinish(); }, true},
    {"Avoid the mines [mines]", "one touched",
     [](auto& c, auto&, auto&) { c.OnCollected("mines", false, false, true); c.CheckNoCollectAtFinish(); }, false},
};

// Joins the level fixture with the table row as parameter, so each row gets a fresh fixture and no
// progress leaks from one to the next.
class ChallengeTypeTest : public ChallengeFixture, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(ChallengeTypeTest, CompletesAtItsBoundaryAndNotBeyond) {
  const TypeCase& c = GetParam();
  // Only the first of the nine challenges is set; the other slots stay unset, so nothing but the
  // row's own challenge is judged.
  Persistent({c.description});
  // The group is built for every row, though only the descriptions with [mines] refer to it.
  // Level() also creates the state and scorer handed to the action, so it has to run first.
  Level({{"mines", 2}});
  c.act(*challenges, *state, *scorer);
  EndFrame();
  EXPECT_EQ(Done(1), c.completes) << c.description << ": " << c.what;
}

// A new row in the table becomes a test of its own without further code. Generated names carry the
// row's index by default, so inserting a row shifts the names after it.
INSTANTIATE_TEST_SUITE_P(Types, ChallengeTypeTest, ::testing::ValuesIn(kCases));

}  // namespace

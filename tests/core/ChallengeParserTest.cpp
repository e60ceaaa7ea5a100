/*
 * Checks how challenge sentences become Challenge records. The main test walks a table of
 * sentences with hand-built expected records and compares them field by field; further tests cover
 * unrecognised text, grammar errors, warnings that leave a record behind, trick steps and the
 * trick name list. The hand-written text scanners are then compared with std::regex running the
 * grammar's own patterns, so the patterns serve as the reference. The last test parses under other
 * process locales, which are global state, and relies on a scope object to put the earlier locale
 * back.
 */
#include "core/ChallengeParser.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "core/GameTexts.h"
#include "engine/Errors.h"
#include "engine/Log.h"

namespace {

using Segs = std::vector<TrickSegment>;

// Pairs raw text, with its angle, square and curly marks, with the record it should give. The
// expected description is the text after parsing, so it can differ from the sentence.
struct Case {
  const char* sentence;
  Challenge expected;
};

// Fields not named here keep the defaults of Challenge. Each table row therefore also checks that
// parsing leaves its unmentioned fields alone.
Challenge Make(int type, const char* description) {
  Challenge c;
  c.type = type;
  c.description = description;
  return c;
}

// Takes the record by value, lets the lambda change that copy and returns it, so a whole record
// can be written as one expression inside the braced table.
template <class F>
Challenge With(Challenge c, F f) {
  f(c);
  return c;
}

// Uses EXPECT rather than ASSERT, so one run reports each differing field, with the sentence
// attached by the trace. A field added to Challenge goes unchecked until it is listed here. Floats
// are compared exactly, which suits the table's values (2.5, 3, 5000, 20000) because a float holds
// them without rounding.
void ExpectSame(const Challenge& a, const Challenge& e, const std::string& where) {
  SCOPED_TRACE(where);
  EXPECT_EQ(a.description, e.description);
  EXPECT_EQ(a.type, e.type);
  EXPECT_EQ(a.zoneTrickName, e.zoneTrickName);
  EXPECT_EQ(a.scoreTarget, e.scoreTarget);
  EXPECT_EQ(a.collectCount, e.collectCount);
  EXPECT_EQ(a.collectGroupName, e.collectGroupName);
  EXPECT_EQ(a.comboTrickId, e.comboTrickId);
  EXPECT_EQ(a.comboCount, e.comboCount);
  EXPECT_EQ(a.comboFlips, e.comboFlips);
  EXPECT_EQ(a.comboSpins, e.comboSpins);
  EXPECT_EQ(a.allowSpins, e.allowSpins);
  EXPECT_EQ(a.allowFlips, e.allowFlips);
  EXPECT_EQ(a.timedTrickId, e.timedTrickId);
  EXPECT_EQ(a.trickSeconds, e.trickSeconds);
  EXPECT_EQ(a.singlePerformance, e.singlePerformance);
  EXPECT_EQ(a.targetTrickSegments, e.targetTrickSegments);
  EXPECT_EQ(a.contactTarget, e.contactTarget);
  EXPECT_EQ(a.belowTarget, e.belowTarget);
  EXPECT_EQ(a.flockTarget, e.flockTarget);
  EXPECT_EQ(a.atFinish, e.atFinish);
  EXPECT_EQ(a.repeatCount, e.repeatCount);
  EXPECT_EQ(a.eventLimit, e.eventLimit);
  EXPECT_EQ(a.distance, e.distance);
  EXPECT_EQ(a.needsPhoto, e.needsPhoto);
}

// Row order has no effect on the result, since each sentence is parsed on its own. Curly marks are
// not treated alike: the contact pad row ending in {ramp} keeps the mark in its description and
// sets no zone, while the herds row below loses its mark and fills zoneTrickName.
std::vector<Case> Cases() {
  using namespace ChallengeType;
  return {
      {"Touch 5 contact pads", With(Make(Contacts, "Touch 5 contact pads"), [](Challenge& c) { c.contactTarget = 5; })},
      {"Finish with fewer than 3 contact pads",
       With(Make(Contacts, "Finish with fewer than 3 contact pads"), [](Challenge& c) {
         // The limit is stored as written, 3 and not 2. Only belowTarget tells this record from
         // one for touching 3 pads.
         c.contactTarget = 3;
         c.belowTarget = true;
       })},
      {"Finish with no contact pads", With(Make(Contacts, "Finish with no contact pads"),
                                           [](Challenge& c) { c.belowTarget = true; })},
      {"Touch 2 contact pads {ramp}",
       With(Make(Contacts, "Touch 2 contact pads {ramp}"), [](Challenge& c) { c.contactTarget = 2; })},
      {"Scare 3 flocks", With(Make(Flocks, "Scare 3 flocks"), [](Challenge& c) { c.flockTarget = 3; })},
      {"Finish scaring fewer than 2 flocks", With(Make(Flocks, "Finish scaring fewer than 2 flocks"), [](Challenge& c) {
         c.flockTarget = 2;
         // Flock sentences mark the finish condition with atFinish, where contact pads use
         // belowTarget. The row after this one sets the flag alone and leaves flockTarget at its
         // default.
         c.atFinish = true;
       })},
      {"Finish without scaring a flock",
       With(Make(Flocks, "Finish without scaring a flock"), [](Challenge& c) { c.atFinish = true; })},
      {"Scare 2 herds {field}", With(Make(Flocks, "Scare 2 herds"), [](Challenge& c) {
         c.flockTarget = 2;
         c.zoneTrickName = "field";
       })},
      {"Reach the finish", Make(Finish, "Reach the finish")},
      {"Hold a <manual> for 2.5 seconds in total",
       With(Make(HeldTrick, "Hold a manual for 2.5 seconds in total"), [](Challenge& c) {
         c.trickSeconds = 2.5f;
         c.timedTrickId = 40;
       })},
      {"Hold a <Nose Manual> for 3 seconds in one go",
       With(Make(HeldTrick, "Hold a Nose Manual for 3 seconds in one go"), [](Challenge& c) {
         c.trickSeconds = 3.0f;
         // The capitals in the name do not matter for a held trick. The combo sentences are
         // stricter: there a capitalised name is not found and gives id 0.
         c.timedTrickId = 48;
         c.singlePerformance = true;
       })},
      {"Grind a total of 100 metres", With(Make(TotalDistance, "Grind a total of 100 metres"),
                                           [](Challenge& c) { c.distance = 100; })},
      {"Grind 30 metres in one landing {rail}", With(Make(LandingDistance, "Grind 30 metres in one landing"),
                                                     [](Challenge& c) {
                                                       c.distance = 30;
                                                       c.zoneTrickName = "rail";
                                                     })},
      {"Finish with at most 2 jumps", With(Make(EventLimit, "Finish with at most 2 jumps"),
                                           [](Challenge& c) { c.eventLimit = 2; })},
      {"Collect 5 stars [stars]", With(Make(Collect, "Collect 5 stars"), [](Challenge& c) {
         c.collectCount = 5;
         c.collectGroupName = "stars";
       })},
      {"Collect 3 stars doing a 360 [stars2]", With(Make(Collect, "Collect 3 stars doing a 360"), [](Challenge& c) {
         c.collectCount = 3;
         c.collectGroupName = "stars2";
         // 360 degrees is one full spin, so it lands in the step as 1 and does not replace the 3
         // as the collect count.
         c.targetTrickSegments = {TrickSegment(1, 0, {})};
       })},
      {"Avoid the mines [mines]", With(Make(Collect, "Avoid mines"), [](Challenge& c) {
         // The article is dropped from the description, and no count is expected for an avoid
         // sentence.
         c.collectGroupName = "mines";
       })},
      {"Gather all the coins [coins]", With(Make(Collect, "Gather coins"), [](Challenge& c) {
         // Without a number the count becomes 1, and "all the" disappears from the description.
         c.collectCount = 1;
         c.collectGroupName = "coins";
       })},
      {"Catch 4 bells while doing a <superman> to <manual> [bells] {park}",
       With(Make(Collect, "Catch 4 bells while doing a superman to manual"), [](Challenge& c) {
         c.collectCount = 4;
         c.collectGroupName = "bells";
         c.zoneTrickName = "park";
         // The word "to" ends a step, so two names give two segments instead of one segment with
         // two ids.
         c.targetTrickSegments = {TrickSegment(0, 0, {3}), TrickSegment(0, 0, {40})};
       })},
      {"Score 5000 in one combo {bowl}", With(Make(ComboScore, "Score 5000 in one combo"), [](Challenge& c) {
         c.scoreTarget = 5000.0f;
         c.zoneTrickName = "bowl";
       })},
      {"Score 20000 points", With(Make(RunScore, "Score 20000 points"), [](Challenge& c) { c.scoreTarget = 20000.0f; })},
      {"Land 3 different combos with a <tailwhip>",
       With(Make(NewCombos, "Land 3 different combos with a tailwhip"), [](Challenge& c) {
         c.comboCount = 3;
         c.comboTrickId = 1;
         // A named trick with no word about spins or flips allows both. In the next row "no flips"
         // leaves allowFlips at its default.
         c.allowSpins = c.allowFlips = true;
       })},
      {"Land 2 different combos with a 720 and no flips",
       With(Make(NewCombos, "Land 2 different combos with a 720 and no flips"), [](Challenge& c) {
         c.comboCount = 2;
         c.comboSpins = 2;
         c.allowSpins = true;
       })},
      {"Land 2 different combos with a reverse 540 double backflip",
       With(Make(NewCombos, "Land 2 different combos with a reverse 540 double backflip"), [](Challenge& c) {
         c.comboCount = 2;
         // 540 degrees holds one whole turn, as 540 / 360 drops the half, and "reverse" makes it
         // negative.
         c.comboSpins = -1;
         // Backward flips count below zero: double gives 2, backflip turns it into -2.
         c.comboFlips = -2;
         c.allowSpins = c.allowFlips = true;
       })},
      {"Land exactly a 360 after 20 metres",
       With(Make(ExactSequence, "Land exactly a 360 after 20 metres"), [](Challenge& c) {
         c.targetTrickSegments = {TrickSegment(1, 0, {})};
         // The 20 is read as a distance and adds no step to the sequence.
         c.distance = 20;
       })},
      {"Land exactly a reverse 360 and a backflip",
       With(Make(ExactSequence, "Land exactly a reverse 360 and a backflip"),
            [](Challenge& c) { c.targetTrickSegments = {TrickSegment(-1, -1, {})}; })},
      {"Photo exactly a 360", With(Make(ExactSequence, "Photo exactly a 360"), [](Challenge& c) {
         c.targetTrickSegments = {TrickSegment(1, 0, {})};
         c.needsPhoto = true;
       })},
      {"Land exactly a 360 to <manual> to a 720 {plaza}",
       With(Make(ExactSequence, "Land exactly a 360 to manual to a 720"), [](Challenge& c) {
         // Here "to" separates three steps, while "and" in the reverse 360 and backflip row keeps
         // both moves in one segment with spins -1 and flips -1.
         c.targetTrickSegments = {TrickSegment(1, 0, {}), TrickSegment(0, 0, {40}), TrickSegment(2, 0, {})};
         c.zoneTrickName = "plaza";
       })},
      {"Land exactly a <barspin> <pivot> a frontflip with <x up> and <cross up>",
       With(Make(ExactSequence, "Land exactly a barspin pivot a frontflip with x up and cross up"), [](Challenge& c) {
         // A step can also end without "to": the pivot stands alone between the barspin and the
         // frontflip. The last step lists id 16 twice because both names share it and repeats are
         // kept.
         c.targetTrickSegments = {TrickSegment(0, 0, {2}), TrickSegment(0, 0, {39}), TrickSegment(0, 1, {16, 16})};
       })},
      {"Land 3 times a 360", With(Make(RepeatSequence, "Land 3 times a 360"), [](Challenge& c) {
         c.repeatCount = 3;
         c.targetTrickSegments = {TrickSegment(1, 0, {})};
       })},
      {"Land 5 times a <tailwhip>", With(Make(RepeatTrick, "Land 5 times a tailwhip"), [](Challenge& c) {
         c.repeatCount = 5;
         // A single named trick without spin or flip gives RepeatTrick. Once a spin is involved,
         // as in the rows before and after, the type is RepeatSequence.
         c.targetTrickSegments = {TrickSegment(0, 0, {1})};
       })},
      {"Land 2 times a 360 <tailwhip>", With(Make(RepeatSequence, "Land 2 times a 360 tailwhip"), [](Challenge& c) {
         c.repeatCount = 2;
         c.targetTrickSegments = {TrickSegment(1, 0, {1})};
       })},
      {"Land exactly a backflip with 0 spins",
       With(Make(ExactSequence, "Land exactly a backflip with 0 spins"),
            [](Challenge& c) { c.targetTrickSegments = {TrickSegment(0, -1, {})}; })},
  };
}

// The log capture spans the whole loop, so a warning from any sentence fails the final count. The
// ASSERT on the optional has to come before it is dereferenced.
TEST(ChallengeParser, KeywordCascadeGivesEachSentenceItsRecord) {
  engine::LogCapture log;
  for (const Case& c : Cases()) {
    auto parsed = ChallengeParser::Parse(c.sentence);
    ASSERT_TRUE(parsed.has_value()) << c.sentence;
    ExpectSame(*parsed, c.expected, c.sentence);
  }
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0) << log.Dump();
}

// Text without a known keyword gives an empty optional and no exception, which sets it apart from
// the malformed sentences in the next test.
TEST(ChallengeParser, UnrecognisedOrEmptyTextStoresNothing) {
  EXPECT_FALSE(ChallengeParser::Parse("").has_value());
  EXPECT_FALSE(ChallengeParser::Parse("Ride around a bit").has_value());
}

TEST(ChallengeParser, TextsTheGrammarCannotReadAreErrors) {
  // Each text starts with a known keyword but lacks a part the sentence needs, such as the count
  // in "Scare flocks" or the trick after "Land 3". The last one has its number, but 99999999999 is
  // beyond a 32-bit int, whose top value is 2147483647.
  for (const char* bad : {"Scare flocks", "Touch contact pads", "Land different combos", "Land 3", "Grind a total of metres",
                          "Collect[stars]", "Reach{zone}", "Score 99999999999 points"}) {
    EXPECT_THROW(ChallengeParser::Parse(bad), engine::FormatError) << bad;
  }
}

TEST(ChallengeParser, WarningsKeepTheRecord) {
  {
    // Each block has its own capture, so a warning logged by one sentence cannot satisfy the check
    // of another.
    engine::LogCapture log;
    auto c = ChallengeParser::Parse("Land 2 different combos with a <tailwhip> and <barspin>");
    ASSERT_TRUE(c);
    // With two names no single trick can be chosen, so the id stays 0 while the rest of the record
    // is kept.
    EXPECT_EQ(c->comboTrickId, 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, texts::logs::kSeveralTricks));
  }
  {
    engine::LogCapture log;
    auto c = ChallengeParser::Parse("Land 2 different combos with a <Tailwhip>");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->comboTrickId, 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Tailwhip"));
  }
  {
    engine::LogCapture log;
    auto c = ChallengeParser::Parse("Land many times a 360");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->type, ChallengeType::RepeatSequence);
    // "many" is no number, so the count is 0, yet the sentence still gets its type from the words
    // around it.
    EXPECT_EQ(c->repeatCount, 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, texts::logs::kCountNotNumber));
  }
  {
    engine::LogCapture log;
    auto c = ChallengeParser::Parse("Land exactly a <rocket> and a 360");
    ASSERT_TRUE(c);
    // The unknown name is left out of the step, and the 360 joined to it by "and" survives.
    EXPECT_EQ(c->targetTrickSegments, (Segs{TrickSegment(1, 0, {})}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "rocket"));
  }
}

// The first sentence holds 2, 6 and 720. 720 is a spin amount and is passed over, which leaves 6
// as the last candidate. An avoid sentence ignores its number, so the 3 gives 0.
TEST(ChallengeParser, CollectCountSkipsSpinAmountsAndTakesTheLastOther) {
  auto c = ChallengeParser::Parse("Collect 2 of 6 stars doing a 720 [stars]");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->collectCount, 6);
  auto avoid = ChallengeParser::Parse("Avoid 3 mines [mines]");
  ASSERT_TRUE(avoid);
  EXPECT_EQ(avoid->collectCount, 0);
}

TEST(TrickSegments, StepsAreReadFromSpinsFlipsAndNames) {
  struct SegCase {
    const char* text;
    Segs expected;
  };
  // Texts with numbers that are no spin amount, or with a flip multiplier the grammar does not
  // know, give an empty list and not a zeroed segment. A 0 adds no spin, but the name beside it
  // still makes a step. Names are matched here without regard to case.
  const SegCase cases[] = {
      {"a 360", {TrickSegment(1, 0, {})}},
      {"a reverse 360", {TrickSegment(-1, 0, {})}},
      {"a 720 double backflip", {TrickSegment(2, -2, {})}},
      {"a 20 and 30", {}},
      {"a <SuperMan>", {TrickSegment(0, 0, {3})}},
      {"a 0 with <whirl>", {TrickSegment(0, 0, {9})}},
      {"a quadruple frontflip", {}},
      {"<x up> <cross up>", {TrickSegment(0, 0, {16, 16})}},
  };
  for (const auto& c : cases) EXPECT_EQ(ChallengeParser::ParseSegments(c.text), c.expected) << c.text;
}

// Twelve repeats would give 24 alternating steps, a 360 and then a manual. Index 8 is the ninth
// step, a 360. The tenth takes steps 10 to 24, which hold eight manuals and seven 360s: the ids
// pile up to eight entries, but spins stays 1 because the turns are not added together.
TEST(TrickSegments, MoreThanTenStepsKeepTheRestInTheTenth) {
  std::string text;
  for (int i = 0; i < 12; ++i) text += "a 360 <manual> ";
  auto segments = ChallengeParser::ParseSegments(text);
  // Must stop the test on a wrong size, since indexes 8 and 9 are read next.
  ASSERT_EQ(segments.size(), 10u);
  EXPECT_EQ(segments[8], TrickSegment(1, 0, {}));
  EXPECT_EQ(segments[9].spins, 1);
  EXPECT_EQ(segments[9].tricks(), std::vector<int>(8, 40));
}

TEST(TrickNames, VocabularyHas37NamesFor36Ids) {
  std::vector<int> ids;
  for (const auto& entry : texts::tricks::kNames) {
    // A name listed twice under different ids would fail here, because a lookup can return just
    // one of them.
    EXPECT_EQ(ChallengeParser::TrickNameToId(entry.name), entry.id) << entry.name;
    ids.push_back(entry.id);
  }
  // std::unique removes only neighbouring duplicates, so the ids must be sorted first.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  EXPECT_EQ(ids.size(), 36u);
  EXPECT_EQ(ChallengeParser::TrickNameToId("x up"), 16);
  EXPECT_EQ(ChallengeParser::TrickNameToId("cross up"), 16);
  // This lookup is case-sensitive, and a miss returns 0, the same as for an unknown name. Callers
  // that accept capitals have to fold the case beforehand.
  EXPECT_EQ(ChallengeParser::TrickNameToId("Tailwhip"), 0);
  EXPECT_EQ(ChallengeParser::TrickNameToId("rocket"), 0);
  // These ids have no name in the vocabulary; giving one of them a name breaks this check as well
  // as the total of 36.
  for (int unnamed : {6, 8, 29, 30, 35, 38}) EXPECT_EQ(std::count(ids.begin(), ids.end(), unnamed), 0);
}

// A number counts as a trick keyword only when it is a spin amount, so 1440 does and 30 does not.
// The last case shows that a flip word is not enough for a step when another number stands before
// it.
TEST(TrickNames, KeywordAndStepTests) {
  EXPECT_TRUE(ChallengeParser::HasTrickKeyword("a 1440 jump"));
  EXPECT_TRUE(ChallengeParser::HasTrickKeyword("no spins"));
  EXPECT_FALSE(ChallengeParser::HasTrickKeyword("Grind 30 metres"));
  EXPECT_TRUE(ChallengeParser::DescribesTrickStep("with 0 spins"));
  EXPECT_TRUE(ChallengeParser::DescribesTrickStep("a <manual>"));
  EXPECT_FALSE(ChallengeParser::DescribesTrickStep("a 20 metre backflip"));
}

// The hand scanners must agree with the grammar's patterns.
TEST(ChallengeScanners, AgreeWithThePatterns) {
  // Picked for the edges: decimals lacking digits on one side, nested, empty and touching marks,
  // leading zeros, several dots, and text without a match.
  const char* samples[] = {"Land 3 times a 360 after 20 metres", "Hold 2.5 or 3. or .5 or 12.75s", "<a<b> <> <c>d>",
                           "<x up><cross up>", "007 and 1.2.3", "no numbers"};
  std::regex number(std::string(texts::challenge::kNumberPattern));
  std::regex decimal(std::string(texts::challenge::kDecimalPattern));
  std::regex trick(std::string(texts::challenge::kTrickNamePattern));
  for (const char* s : samples) {
    // The regex iterators and match results point into this string, so it has to be a named object
    // that outlives them.
    std::string text(s);
    std::vector<std::string> expected;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it)
      expected.push_back(it->str());
    std::vector<std::string> actual;
    for (const auto& m : challengetext::Numbers(text)) actual.emplace_back(m.text);
    EXPECT_EQ(actual, expected) << s;

    std::smatch first;
    // Both sides must also agree on finding nothing, hence the check in the else branch.
    auto dec = challengetext::FirstDecimal(text);
    if (std::regex_search(text, first, decimal)) {
      ASSERT_TRUE(dec) << s;
      EXPECT_EQ(std::string(dec->text), first.str()) << s;
    } else {
      EXPECT_FALSE(dec) << s;
    }

    // The vectors are reused, so the numbers must go before names are gathered. Names are compared
    // through capture group 1, which leaves out the angle marks.
    expected.clear();
    for (auto it = std::sregex_iterator(text.begin(), text.end(), trick); it != std::sregex_iterator(); ++it)
      expected.push_back((*it)[1].str());
    actual.clear();
    for (const auto& m : challengetext::TrickNames(text)) actual.emplace_back(m.text);
    EXPECT_EQ(actual, expected) << s;
  }

  // The blanks on both sides belong to the match and vanish with it. The samples cover tabs, mixed
  // case, two marks in a row, a misspelt mark that must stay untouched and a text of blanks only.
  std::regex manual("\\s*<manual>\\s*", std::regex::icase);
  for (const char* s : {"a 360  <Manual>\t to <manual><MANUAL> end", "<manual>", "x <manua> y", "   "}) {
    std::string text(s);
    EXPECT_EQ(challengetext::ReplaceMarkAround(text, "<manual>", "|<manual>|"),
              std::regex_replace(text, manual, "|<manual>|"))
        << s;
  }
}

// Builds the named locale from the system's definitions into a folder of its own (no root needed)
// and makes it the process locale; the previous locale and search path come back on destruction.
class ScopedBuiltLocale {
public:
  ScopedBuiltLocale(const std::string& definition, const std::string& charmap) {
    // A null second argument only queries the locale. The result is copied at once because a later
    // setlocale call may overwrite the returned buffer.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    saved_ = previous ? previous : "C";
    if (const char* path = std::getenv("LOCPATH")) savedPath_ = path;
    // The process id keeps test processes running side by side apart. Two objects in one process
    // would share the folder, so their lifetimes must not overlap.
    dir_ = std::filesystem::temp_directory_path() / ("stuntbike-locale-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    name_ = definition + "." + charmap;
    // The slash in the output path makes localedef write a folder there instead of adding to the
    // system's locale archive.
    const std::string command = "localedef -i " + definition + " -f " + charmap + " '" + (dir_ / name_).string() +
                                "' > /dev/null 2>&1";
    built_ = std::system(command.c_str()) == 0;
    ::setenv("LOCPATH", dir_.c_str(), 1);
    // LOCPATH has to be set before this call, as glibc consults it while loading. If the build
    // failed, the locale is not touched and active_ stays false.
    active_ = built_ && std::setlocale(LC_ALL, name_.c_str()) != nullptr;
  }
  ~ScopedBuiltLocale() {
    std::setlocale(LC_ALL, saved_.c_str());
    if (savedPath_) ::setenv("LOCPATH", savedPath_->c_str(), 1);
    else ::unsetenv("LOCPATH");
    // The overload with an error code reports a failed removal through ec, so no filesystem error
    // is thrown out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  bool active() const { return active_; }
  const std::string& name() const { return name_; }

private:
  std::string saved_, name_;
  // Empty means LOCPATH was not set at all, in which case the destructor unsets it instead of
  // leaving an empty value.
  std::optional<std::string> savedPath_;
  std::filesystem::path dir_;
  bool built_ = false, active_ = false;
};

TEST(ChallengeParser, LocaleDoesNotChangeNumbersOrCase) {
  // A decimal comma, and a dotted capital I for a lower-case i.
  for (const char* definition : {"de_DE", "tr_TR"}) {
    // Lives for one pass of the loop, so the first locale is undone before the second is built.
    ScopedBuiltLocale locale(definition, "UTF-8");
    ASSERT_TRUE(locale.active()) << "cannot build the locale " << locale.name()
                                 << " (localedef and the definitions of the 'locales' package are needed)";
    SCOPED_TRACE(locale.name());
    if (std::string(definition) == "de_DE") {
      // Proves that the comma is really in force; without it the number check below could pass
      // under an unchanged locale.
      ASSERT_EQ(std::localeconv()->decimal_point, std::string(","));
    }
    auto held = ChallengeParser::Parse("Hold a <MANUAL> for 2.5 seconds in total");
    auto collect = ChallengeParser::Parse("i, Collect 2 items [items]");
    ASSERT_TRUE(held && collect);
    // A conversion that follows the locale would stop at the dot here and give 2.
    EXPECT_EQ(held->trickSeconds, 2.5f);
    EXPECT_EQ(held->timedTrickId, 40);
    EXPECT_EQ(collect->type, ChallengeType::Collect);
    // The first letter is raised to a plain ASCII I, also under Turkish rules, where the capital
    // of i carries a dot.
    EXPECT_EQ(collect->description, "I, Collect 2 items");
  }
}

}  // namespace

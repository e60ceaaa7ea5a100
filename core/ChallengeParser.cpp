/*
 * Reads a challenge description by searching it for fixed words, digit runs and bracketed names,
 * and fills one Challenge record. Parse settles contact challenges first, cuts off a zone clause,
 * then hands the rest to ParseAfterZone, whose first matching test fixes the type. The collect,
 * combo and sequence forms have their own functions; collect and sequence end in ParseSegments,
 * which turns trick wording into TrickSegments through SplitSteps and ParseStep. Many steps cut
 * words from a working copy before the next search, so their order decides what later steps find.
 */
#include "core/ChallengeParser.h"

#include <limits>
#include <string>

#include "core/GameTexts.h"
#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/Strings.h"

namespace challengetext {

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// The white-space class of the replacement patterns.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool StartsWithIgnoreCase(std::string_view text, std::size_t at, std::string_view word) {
  // at must not lie past the end of text, because the unsigned subtraction would wrap and the
  // length test would pass. at equal to the size is allowed.
  if (text.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (AsciiLower(text[at + i]) != AsciiLower(word[i])) return false;
  }
  return true;
}
}  // namespace

// Takes digit runs without signs or fractions, so "2.5" gives 2 and 5. The matches are views into
// text and hold only while its characters stay unchanged.
std::vector<Match> Numbers(std::string_view text) {
  std::vector<Match> found;
  std::size_t i = 0;
  while (i < text.size()) {
    if (!IsDigit(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && IsDigit(text[end])) ++end;
    found.push_back({i, text.substr(i, end - i)});
    i = end;
  }
  return found;
}

std::optional<Match> FirstDecimal(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!IsDigit(text[i])) continue;
    std::size_t end = i;
    while (end < text.size() && IsDigit(text[end])) ++end;
    // A dot joins the number only when a digit follows: "2.5" is taken whole, while "3." gives
    // "3".
    if (end + 1 < text.size() && text[end] == '.' && IsDigit(text[end + 1])) {
      std::size_t fractionEnd = end + 1;
      while (fractionEnd < text.size() && IsDigit(text[fractionEnd])) ++fractionEnd;
      return Match{i, text.substr(i, fractionEnd - i)};
    }
    return Match{i, text.substr(i, end - i)};
  }
  return std::nullopt;
}

std::vector<Match> TrickNames(std::string_view text) {
  std::vector<Match> found;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != texts::challenge::kTrickOpen) {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    while (end < text.size() && text[end] != texts::challenge::kTrickOpen &&
           text[end] != texts::challenge::kTrickClose) {
      ++end;
    }
    // A name needs at least one character and a closing mark. On failure the scan moves on by one
    // character, so an opening mark that cut this name short can start the next one.
    if (end > i + 1 && end < text.size() && text[end] == texts::challenge::kTrickClose) {
      found.push_back({i + 1, text.substr(i + 1, end - i - 1)});
      i = end + 1;
    } else {
      ++i;
    }
  }
  return found;
}

std::string ReplaceMarkAround(std::string_view text, std::string_view mark, std::string_view replacement) {
  std::string out;
  out.reserve(text.size() + replacement.size());
  std::size_t i = 0;
  while (i < text.size()) {
    // White space is skipped on trial: it is swallowed if the mark follows, otherwise one
    // character is copied and the search resumes at the next. Two marks with a space between them
    // give two replacements in a row.
    std::size_t markAt = i;
    while (markAt < text.size() && IsSpace(text[markAt])) ++markAt;
    if (StartsWithIgnoreCase(text, markAt, mark)) {
      std::size_t end = markAt + mark.size();
      while (end < text.size() && IsSpace(text[end])) ++end;
      out += replacement;
      i = end;
    } else {
      out += text[i];
      ++i;
    }
  }
  return out;
}

int ParseDigits(std::string_view digits) {
  if (digits.empty()) throw engine::FormatError("no number where one is needed");
  long long value = 0;
  for (char c : digits) {
    if (!IsDigit(c)) throw engine::FormatError("not a number: " + std::string(digits));
    value = value * 10 + (c - '0');
    // Tested after each digit, so a run of any length ends in the error long before value could
    // overflow a long long.
    if (value > std::numeric_limits<int>::max()) {
      throw engine::FormatError("number out of range: " + std::string(digits));
    }
  }
  return static_cast<int>(value);
}

}  // namespace challengetext

namespace {

namespace words = texts::challenge;
namespace tricks = texts::tricks;
using challengetext::ParseDigits;

bool Contains(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }
bool Contains(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }
bool StartsWith(std::string_view text, std::string_view word) { return text.starts_with(word); }
bool EndsWith(std::string_view text, std::string_view word) { return text.ends_with(word); }

// Goes through text once and does not search what it has inserted. from must not be empty, since
// an empty match would never move start forward.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t start = 0;
  for (std::size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, start)) {
    out.append(text.substr(start, at - start));
    out.append(to);
    start = at + from.size();
  }
  out.append(text.substr(start));
  return out;
}

std::string RemoveChars(std::string_view text, std::string_view chars) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (chars.find(c) == std::string_view::npos) out += c;
  }
  return out;
}

std::string WithoutAngleBrackets(std::string_view text) {
  return RemoveChars(text, std::string_view("<>"));
}

// Position of the last word separator; a text without one cannot be cut, which ends the row.
std::size_t LastSpace(std::string_view text) {
  std::size_t at = text.rfind(words::kWordSeparator);
  if (at == std::string_view::npos) {
    throw engine::FormatError("no space before the last word of: " + std::string(text));
  }
  return at;
}

int FirstNumber(std::string_view text) {
  auto numbers = challengetext::Numbers(text);
  if (numbers.empty()) throw engine::FormatError("no number in: " + std::string(text));
  return ParseDigits(numbers.front().text);
}

// Zero passes as well as 360 and 720. Callers use this to tell spins from counts: of the numbers 3
// and 360, 3 is a count and 360 a spin.
bool IsSpinAmount(int n) { return n % 360 == 0; }

std::optional<int> FirstSpinAmount(std::string_view text) {
  for (const auto& m : challengetext::Numbers(text)) {
    int n = ParseDigits(m.text);
    if (IsSpinAmount(n)) return n;
  }
  return std::nullopt;
}

// Finds the first flip word the text holds; that word is removed from the text.
int TakeFlips(std::string& text) {
  // The order of kFlipWords decides, not the place in the text: the first entry found wins, all
  // its occurrences are cut out, and other flip words are not counted.
  for (const auto& flip : tricks::kFlipWords) {
    if (Contains(text, flip.word)) {
      text = ReplaceAll(text, flip.word, "");
      return flip.flips;
    }
  }
  return 0;
}

std::string FirstTrickName(std::string_view text) {
  auto names = challengetext::TrickNames(text);
  return names.empty() ? std::string() : std::string(names.front().text);
}

int LowerTrickId(std::string_view name) {
  return ChallengeParser::TrickNameToId(engine::text::ToLowerInvariant(name));
}

bool HasAnyUnderWord(std::string_view d) {
  return Contains(d, words::kUnder1) || Contains(d, words::kZero) || Contains(d, words::kUnder2);
}

void ParseCollect(std::string_view d, Challenge& c) {
  // Works on two copies. display loses the last word and two set phrases; q loses the last word as
  // the group name before it is searched, so digits in that name cannot be taken for a count.
  c.type = ChallengeType::Collect;
  bool avoid = Contains(d, words::kCollect[5]);
  std::string display = WithoutAngleBrackets(d);
  display = display.substr(0, LastSpace(display));
  display = ReplaceAll(display, words::kDisplayDrop1, "");
  display = ReplaceAll(display, words::kDisplayDrop2, "");
  if (!display.empty()) display = engine::text::ToUpperInvariant(display.substr(0, 1)) + display.substr(1);
  c.description = display;

  std::string q = ReplaceAll(d, words::kSequenceDrop, "");
  std::size_t cut = LastSpace(q);
  c.collectGroupName = RemoveChars(std::string_view(q).substr(cut + 1), std::string_view("[]"));
  q = q.substr(0, cut);

  // Without a usable number the count is 1; otherwise the last number that is not a multiple of
  // 360 wins, so 5 and 360 give 5. The avoid form stores 0 whatever was read.
  int count = 1;
  for (const auto& m : challengetext::Numbers(q)) {
    int n = ParseDigits(m.text);
    if (!IsSpinAmount(n)) count = n;
  }
  c.collectCount = avoid ? 0 : count;
  c.targetTrickSegments = ChallengeParser::ParseSegments(q);
}

void ParseCombo(std::string_view d, Challenge& c) {
  c.type = ChallengeType::NewCombos;
  c.description = WithoutAngleBrackets(d);
  auto numbers = challengetext::Numbers(d);
  std::string m = numbers.empty() ? std::string() : std::string(numbers.front().text);
  // A count with spaces around it is cut out so that the next number can be the spin amount: of 3
  // and 720, rest then starts at 720. With no number at all m is empty and ParseDigits throws.
  std::string t = ReplaceAll(d, " " + m + " ", " ");
  c.comboCount = ParseDigits(m);

  bool noFlips = Contains(t, words::kNoFlips);
  bool noSpins = Contains(t, words::kNoSpins);
  int sign = 1;
  if (Contains(t, tricks::kReverse)) {
    sign = -1;
    t = ReplaceAll(t, tricks::kReverse, "");
  }
  auto rest = challengetext::Numbers(t);
  // 720 with the reverse word gives 720 / 360 * -1 = -2. rest holds views into t, so it must be
  // used before TakeFlips rewrites t.
  c.comboSpins = rest.empty() ? 0 : ParseDigits(rest.front().text) / 360 * sign;
  c.comboFlips = TakeFlips(t);

  auto names = challengetext::TrickNames(t);
  if (names.size() >= 2) {
    engine::Debug::LogWarning(texts::logs::kSeveralTricks);
    c.comboTrickId = 0;
  } else if (names.size() == 1) {
    // Written as found: this type alone does not lower-case the name.
    c.comboTrickId = ChallengeParser::TrickNameToId(names.front().text);
    if (c.comboTrickId == 0) {
      engine::Debug::LogWarning(std::string(texts::logs::kUnknownTrickPrefix) + std::string(names.front().text) +
                                std::string(texts::logs::kUnknownTrickMiddle) + std::string(d));
    }
  }
  c.allowSpins = !noSpins;
  c.allowFlips = !noFlips;
}

void ParseSequence(std::string_view d, Challenge& c) {
  c.distance = 0;
  // The first number that is not a multiple of 360 is the distance, so a spin amount named earlier
  // is passed over: 360 and then 50 gives 50.
  if (Contains(d, words::kDistance)) {
    for (const auto& m : challengetext::Numbers(d)) {
      int n = ParseDigits(m.text);
      if (!IsSpinAmount(n)) {
        c.distance = n;
        break;
      }
    }
  }
  c.description = WithoutAngleBrackets(d);
  std::string r = ReplaceAll(d, words::kSequenceDrop, "");
  // Tested before kSequenceExtra is cut out. That cut must in turn come before the count is read,
  // which is taken from the first word left.
  c.needsPhoto = StartsWith(r, words::kPhotoSequence);
  std::string s = ReplaceAll(r, words::kSequenceExtra, "");
  if (StartsWith(s, words::kExact)) {
    c.type = ChallengeType::ExactSequence;
    c.repeatCount = 0;
  } else {
    c.type = ChallengeType::RepeatSequence;
    std::size_t space = s.find(words::kWordSeparator);
    if (space == std::string::npos) throw engine::FormatError("no count word to cut in: " + std::string(d));
    std::string firstWord = s.substr(0, space);
    if (auto count = engine::TryParseInt(firstWord)) {
      c.repeatCount = *count;
    } else {
      engine::Debug::LogWarning(std::string(texts::logs::kCountNotNumber) + c.description);
      c.repeatCount = 0;
    }
    // Drops the count word, so that ParseSegments cannot take it for a spin amount.
    s = s.substr(space);
  }
  c.targetTrickSegments = ChallengeParser::ParseSegments(s);
  if (c.type == ChallengeType::RepeatSequence && c.targetTrickSegments.size() == 1) {
    const TrickSegment& only = c.targetTrickSegments.front();
    if (only.tricks().size() == 1 && only.flips == 0 && only.spins == 0) c.type = ChallengeType::RepeatTrick;
  }
}

// The steps after the zone clause was cut; false when no test recognises the text.
bool ParseAfterZone(std::string_view d, Challenge& c) {
  // The tests overlap and the first match wins, so their order matters. A text opening with kScore
  // that gets past the earlier tests is a combo score if it ends with kScoreEnd, goes to
  // ParseCombo if it holds kCombo, and is a run score otherwise. Branches that do not set
  // description keep the one Parse stored, with any brackets.
  if (Contains(d, words::kFlock1) || Contains(d, words::kFlock2)) {
    c.type = ChallengeType::Flocks;
    bool flag = false;
    if (Contains(d, words::kNoFlock)) {
      c.flockTarget = 0;
      flag = true;
    } else {
      c.flockTarget = FirstNumber(d);
    }
    c.atFinish = flag || HasAnyUnderWord(d);
    return true;
  }
  if (d == words::kFinishSentence) {
    c.type = ChallengeType::Finish;
    return true;
  }
  if (Contains(d, words::kTotalHold)) {
    c.type = ChallengeType::HeldTrick;
    c.description = WithoutAngleBrackets(d);
    auto seconds = challengetext::FirstDecimal(d);
    auto parsed = engine::TryParseFloat(seconds ? seconds->text : std::string_view());
    if (!parsed) throw engine::FormatError("no time in: " + std::string(d));
    c.trickSeconds = *parsed;
    c.timedTrickId = LowerTrickId(FirstTrickName(d));
    c.singlePerformance = false;
    return true;
  }
  if (Contains(d, words::kSingleHold)) {
    c.type = ChallengeType::HeldTrick;
    c.description = WithoutAngleBrackets(d);
    c.trickSeconds = static_cast<float>(FirstNumber(d));
    c.timedTrickId = LowerTrickId(FirstTrickName(d));
    c.singlePerformance = true;
    return true;
  }
  if (StartsWith(d, words::kTotalDistance)) {
    c.type = ChallengeType::TotalDistance;
    c.distance = FirstNumber(d);
    return true;
  }
  // A distance combined with trick wording is no landing distance; it falls through, and
  // ParseSequence can pick up the number as the distance of a sequence.
  if (Contains(d, words::kDistance) && !Contains(d, words::kTrickOpen) && !ChallengeParser::HasTrickKeyword(d)) {
    c.type = ChallengeType::LandingDistance;
    c.distance = FirstNumber(d);
    return true;
  }
  if (Contains(d, words::kLimit)) {
    c.type = ChallengeType::EventLimit;
    c.eventLimit = FirstNumber(d);
    return true;
  }
  for (std::string_view word : words::kCollect) {
    if (Contains(d, word)) {
      ParseCollect(d, c);
      return true;
    }
  }
  if (StartsWith(d, words::kScore) && EndsWith(d, words::kScoreEnd)) {
    c.type = ChallengeType::ComboScore;
    c.scoreTarget = static_cast<float>(FirstNumber(d));
    return true;
  }
  if (Contains(d, words::kCombo)) {
    ParseCombo(d, c);
    return true;
  }
  if (StartsWith(d, words::kScore)) {
    c.type = ChallengeType::RunScore;
    c.scoreTarget = static_cast<float>(FirstNumber(d));
    return true;
  }
  if (StartsWith(d, words::kSequence) || StartsWith(d, words::kPhotoSequence)) {
    ParseSequence(d, c);
    return true;
  }
  return false;
}

// Splits a sequence at the separator into at most ten non-empty parts; the tenth keeps the rest.
std::vector<std::string> SplitSteps(std::string_view text) {
  // Nine parts are split off and whatever follows stays joined as the tenth. Of twelve steps,
  // ParseStep gets steps 10 to 12 as one text and reads one spin amount, one flip word and every
  // known trick name from it.
  constexpr std::size_t kMaxParts = 10;
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    if (parts.size() == kMaxParts - 1) {
      std::string_view rest = text.substr(start);
      if (!rest.empty()) parts.emplace_back(rest);
      break;
    }
    std::size_t at = text.find(tricks::kSegmentSeparator, start);
    std::string_view part = text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
    if (!part.empty()) parts.emplace_back(part);
    if (at == std::string_view::npos) break;
    start = at + tricks::kSegmentSeparator.size();
  }
  return parts;
}

// part is a copy because TakeFlips cuts words from it; whole serves only the warning. Reverse
// affects spins alone: with 720 it gives -1 * 720 / 360 = -2, exact because the amount is a
// multiple of 360.
std::optional<TrickSegment> ParseStep(std::string part, std::string_view whole) {
  int sign = Contains(part, tricks::kReverse) ? -1 : 1;
  auto amount = FirstSpinAmount(part);
  int spins = amount ? sign * *amount / 360 : 0;
  int flips = TakeFlips(part);
  std::vector<int> ids;
  for (const auto& name : challengetext::TrickNames(part)) {
    int id = LowerTrickId(name.text);
    if (id != 0) {
      ids.push_back(id);
    } else {
      engine::Debug::LogWarning(std::string(texts::logs::kUnknownTrickPrefix) + std::string(name.text) +
                                std::string(texts::logs::kUnknownTrickMiddle) + std::string(whole));
    }
  }
  // A part in which nothing was recognised gives no segment, so the final list can be shorter than
  // the list of parts.
  if (spins == 0 && flips == 0 && ids.empty()) return std::nullopt;
  return TrickSegment(spins, flips, std::move(ids));
}

}  // namespace

std::optional<Challenge> ChallengeParser::Parse(std::string_view description) {
  if (description.empty()) return std::nullopt;
  Challenge c;
  std::string d(description);
  c.description = d;

  // Contact texts return here, before any zone cut. kZero gives target 0 without needing a digit
  // and also sets belowTarget, since HasAnyUnderWord looks for it.
  if (Contains(d, words::kContact)) {
    c.type = ChallengeType::Contacts;
    c.contactTarget = Contains(d, words::kZero) ? 0 : FirstNumber(d);
    c.belowTarget = HasAnyUnderWord(d);
    return c;
  }
  // The zone is the last word and has to go first, because ParseCollect takes the last word that
  // remains as the group name: a text ending in "[a] {b}" has zone b and group a.
  if (Contains(d, words::kZoneOpen)) {
    std::size_t p = LastSpace(d);
    c.zoneTrickName = RemoveChars(std::string_view(d).substr(p + 1), std::string_view("{}"));
    d = d.substr(0, p);
    c.description = d;
  }
  if (!ParseAfterZone(d, c)) return std::nullopt;
  return c;
}

std::vector<TrickSegment> ChallengeParser::ParseSegments(std::string_view text) {
  std::vector<std::string> parts;
  // Only a text holding kManualName or kPivotName is split into steps. Any other text with trick
  // wording is a single step, even if it holds the separator, and one without gives an empty list.
  if (Contains(text, tricks::kManualName) || Contains(text, tricks::kPivotName)) {
    std::string cut = challengetext::ReplaceMarkAround(text, tricks::kManualMark, tricks::kManualReplacement);
    cut = challengetext::ReplaceMarkAround(cut, tricks::kPivotMark, tricks::kPivotReplacement);
    parts = SplitSteps(cut);
  } else if (DescribesTrickStep(text)) {
    parts.emplace_back(text);
  } else {
    return {};
  }
  std::vector<TrickSegment> segments;
  for (auto& part : parts) {
    if (auto segment = ParseStep(std::move(part), text)) segments.push_back(std::move(*segment));
  }
  return segments;
}

bool ChallengeParser::DescribesTrickStep(std::string_view text) {
  // The amount counts by being present, not by its value, so a 0 in the text is enough.
  if (FirstSpinAmount(text)) return true;
  return Contains(text, words::kTrickOpen);
}

bool ChallengeParser::HasTrickKeyword(std::string_view text) {
  for (std::string_view word : tricks::kTrickWords) {
    if (Contains(text, word)) return true;
  }
  return false;
}

// The match is exact and case-sensitive. An unknown name gives 0, which callers treat as no trick.
int ChallengeParser::TrickNameToId(std::string_view name) {
  for (const auto& entry : tricks::kNames) {
    if (entry.name == name) return entry.id;
  }
  return 0;
}

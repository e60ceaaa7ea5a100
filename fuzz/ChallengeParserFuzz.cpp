// libFuzzer target: the challenge description parser; a FormatError is its documented refusal.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/ChallengeParser.h"
#include "engine/Errors.h"
#include "engine/Log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Silences log output on stderr for the whole run.
  engine::Debug::SetStderrEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // Only FormatError is swallowed; another exception escapes and ends the run as a finding.
  try {
    ChallengeParser::Parse(text);
  } catch (const engine::FormatError&) {
  }
  // A separate try, so that a refusal by Parse does not skip the segment parser.
  try {
    ChallengeParser::ParseSegments(text.substr(0, text.size() / 2));
  } catch (const engine::FormatError&) {
  }
  return 0;
}

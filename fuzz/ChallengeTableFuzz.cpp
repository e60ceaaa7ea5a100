// libFuzzer target: the challenge table reader and the row loading over arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/ChallengeTable.h"
#include "engine/Log.h"

namespace {
void Store(const std::string& key, int index, const Challenge& record);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Debug::SetStderrEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  LoadChallengeTableText(text, Store);
  return 0;
}

namespace {
ChallengeLevels levels;
void Store(const std::string& key, int index, const Challenge& record) { levels.Set(key, index, record); }
}  // namespace

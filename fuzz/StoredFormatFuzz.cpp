// libFuzzer target: decoding of typed stored values; whatever decodes must encode back to the
// same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/StoredFormat.h"

namespace {

// Aborts directly, so the checks also hold in builds where NDEBUG removes assert.
void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  using storedformat::Problem;
  for (int components : {1, 2, 3, 4}) {
    // Pairs each width with a tag of that many components: 1 gives Float (0), 2 Vector2 (4), 3
    // Vector3 (5) and 4 Quaternion (6).
    auto tag = static_cast<StoredArrayType>(components == 1 ? 0 : components + 2);
    auto read = storedformat::DecodeWordArray(text, tag, components);
    Check(read.words.size() % static_cast<std::size_t>(components) == 0);
    if (read.problem == Problem::None) {
      auto again = storedformat::DecodeWordArray(storedformat::EncodeWordArray(tag, read.words), tag, components);
      // Compares raw words, so float bit patterns such as NaN still match themselves.
      Check(again.problem == Problem::None && again.words == read.words);
    }
  }
  auto bools = storedformat::DecodeBoolArray(text);
  Check(bools.values.size() <= static_cast<std::size_t>(storedformat::kMaxStoredCount));
  if (bools.problem == Problem::None) {
    // Values are compared, not text: short flag data decodes with false filled in and encodes to a
    // longer form.
    Check(storedformat::DecodeBoolArray(storedformat::EncodeBoolArray(bools.values)).values == bools.values);
  }
  auto strings = storedformat::DecodeStringArray(text);
  if (strings.problem == Problem::None) {
    auto encoded = storedformat::EncodeStringArray(strings.values);
    // Decoded lengths came from single bytes, so the encoder has no reason to refuse them.
    Check(encoded.problem == Problem::None);
    Check(storedformat::DecodeStringArray(encoded.text).values == strings.values);
  }
  // The result is unused; the call only has to return without throwing or crashing.
  storedformat::StoredTag(text);
  return 0;
}

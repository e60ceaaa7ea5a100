/*
 * Turns a world's completed count into a percentage and counts a text up to it, one value per
 * frame, unless SkipCount leaves the text alone.
 */
#include "ui/menu/CompletionCounter.h"

#include <algorithm>
#include <string>

#include "core/GameManager.h"
#include "core/GameTexts.h"
#include "engine/TMP_Text.h"
#include "engine/Time.h"

void CompletionCounter::Reflect(engine::TypeBuilder<CompletionCounter>& type) {
  type.Field("World", &CompletionCounter::World)
      .Field("SkipCount", &CompletionCounter::SkipCount)
      .Field("Text", &CompletionCounter::Text)
      .CoroutineMethod("CountUpRoutine", &CompletionCounter::CountUpRoutine);
}

void CompletionCounter::Start() {
  if (SkipCount) return;
  // A count of 72 gives 100, and 18 gives 25.
  const float target = static_cast<float>(GameManager::Instance()->CountWorldCompleted(World)) / 72.0f * 100.0f;
  StartCoroutine("CountUpRoutine", target);
}

int CompletionCounter::FramesFor(float firstFrameTime) {
  // The negated test also catches NaN. A first frame of 0.02 seconds gives 50 steps.
  if (!(firstFrameTime >= 0.001f)) return 0;
  return static_cast<int>(std::min(1.0f / firstFrameTime, 1000.0f));
}

engine::Coroutine CompletionCounter::CountUpRoutine(float target) {
  const std::string suffix(texts::uitexts::kCompletionSuffix);
  const int frames = FramesFor(engine::Time::deltaTime());
  for (int i = 0; i < frames; ++i) {
    Text->set_text(std::to_string(static_cast<int>(target * static_cast<float>(i) / static_cast<float>(frames))) + suffix);
    co_yield nullptr;
  }
  // The loop stops one step short of the target, so the exact value is written here.
  Text->set_text(std::to_string(static_cast<int>(target)) + suffix);
}

#pragma once
#include "engine/Coroutine.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

namespace engine {
class TMP_Text;
}

// A text that counts a world's completion percentage up from 0 over about one second of frames.
class CompletionCounter : public engine::MonoBehaviour {
public:
  int World = 1;
  bool SkipCount = false;
  engine::Ref<engine::TMP_Text> Text;

  void Start() override;
  engine::Coroutine CountUpRoutine(float target);
  // One second of frames at the first frame's time; 0 (the final text at once) for a frame of no time.
  static int FramesFor(float firstFrameTime);

  static void Reflect(engine::TypeBuilder<CompletionCounter>& type);
};

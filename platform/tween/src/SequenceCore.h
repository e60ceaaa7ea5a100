/*
 * Declares a sequence as a tween that drives a timeline instead of a value. Its items share
 * ownership of the child tweens, while a child points back through a plain parent pointer.
 */
#pragma once
#include <memory>
#include <vector>

#include "engine/tween/Tween.h"

namespace engine::tween::detail {

class SequenceCore final : public TweenCore {
public:
  struct Item {
    float start = 0.0f;
    std::shared_ptr<TweenCore> tween;  // null for a callback
    Callback callback;
  };

  // Set explicitly because an unset ease would fall back to the global default and bend the
  // timeline.
  SequenceCore() { ease = Ease::Linear; }
  ~SequenceCore() override;

  bool HasTarget(const Object& o) const override;
  bool ChildLinksAlive() const override;

  bool Add(float start, std::shared_ptr<TweenCore> child, const char* operation);
  void AddCallback(float start, Callback cb);
  void ShiftAll(float by);

  std::vector<Item> items;  // in timeline order; ties keep insertion order
  float lastStart = 0.0f;

protected:
  void WriteAt(int loop, float u) override;
  void OnLoopBoundary(int endedLoop) override;
  void ResetChildren() override;
  // Nothing to write here: ResetChildren rewinds the children, and they restore their own values.
  void WriteStart() override {}

private:
  void Insert(Item item, bool atFrontOfTies);
  void MoveTo(float time);
  // Lies before time 0, so a callback at 0 counts as crossed on the first move.
  float previousTime_ = -1.0f;
};

}  // namespace engine::tween::detail

#pragma once
// The components that take part in P9, kept in creation order.
namespace engine {
class Animator;
class Animation;
}

namespace engine::detail {

struct AnimModule {
  static void Add(Animator* a);
  static void Remove(Animator* a);
  static void Add(Animation* a);
  static void Remove(Animation* a);
  static void UpdateAll();
};

}  // namespace engine::detail

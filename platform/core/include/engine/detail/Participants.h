#pragma once
// The components an engine module advances in its phase, kept in creation order and visited over a
// snapshot, so that components added or removed by a step are handled as the loop's rules say.
#include <algorithm>
#include <vector>

namespace engine::detail {

template <class T>
struct Participants {
  std::vector<T*> live, snapshot;

  void Add(T* c) {
    if (Contains(c)) return;
    auto pos = std::upper_bound(live.begin(), live.end(), c, [](const T* a, const T* b) {
      return a->creationSequence() < b->creationSequence();
    });
    live.insert(pos, c);
  }
  void Remove(T* c) { std::erase(live, c); }
  bool Contains(T* c) const { return std::find(live.begin(), live.end(), c) != live.end(); }

  // Removed or marked components are skipped when their turn comes.
  template <class F>
  void Run(F&& step) {
    snapshot.assign(live.begin(), live.end());
    for (T* c : snapshot)
      if (Contains(c) && !c->isMarkedForDestroy()) step(*c);
  }
};

}  // namespace engine::detail

/*
 * Declares the lists of canvases and graphics and the pointer event queue reached through State(),
 * with helpers that edit such lists by pointer identity.
 */
#pragma once
#include <algorithm>
#include <deque>
#include <vector>

#include "engine/ui/EventSystem.h"

namespace engine::ui {
class Canvas;
class Graphic;
class Selectable;
class ScrollRect;

// Participants in enable order; removed when disabled or destroyed.
struct UiState {
  std::vector<Canvas*> canvases;
  std::vector<Graphic*> graphics;
  std::deque<PointerEvent> queue;
};
UiState& State();

template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
  // A repeated add leaves the item at its original position.
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
template <class T>
void Remove(std::vector<T*>& list, T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace engine::ui

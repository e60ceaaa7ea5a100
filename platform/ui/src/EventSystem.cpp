/*
 * Queues injected pointer events and turns each into hover, press, click and drag calls on the
 * objects under the pointer. Process takes the queue in order and hands each event to Route, which
 * finds the pointer's entry in pointers_ and passes it to Down, Move or Up. These raycast at the
 * new position, update the hover chain, then look for handlers from the hit object upwards. Queue,
 * graphics and canvases live in the shared State(), while press and hover state is kept per
 * pointer id. Handlers run in the middle of these steps, so the order in which fields are set
 * decides what they see.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <deque>

#include "UiState.h"
#include "engine/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

namespace {

// Receivers that take part now: on an active object, enabled, and interactable when a selectable.
bool Receives(const Component& c) {
  if (c.isMarkedForDestroy()) return false;
  const GameObject* go = c.ownerUnchecked();
  if (!go || !go->activeInHierarchy()) return false;
  if (auto* b = dynamic_cast<const Behaviour*>(&c); b && !b->enabled()) return false;
  if (auto* s = dynamic_cast<const Selectable*>(&c); s && !s->IsInteractable()) return false;
  return true;
}

// A selectable that is not interactable still counts here, though Receives refuses it. FindHandler
// therefore stops at such an object and Deliver then skips that component, so a greyed-out control
// absorbs the press instead of passing it to a parent.
template <class H>
bool HasHandler(const GameObject& go) {
  for (Component* c : go.components()) {
    if (!dynamic_cast<H*>(c) || c->isMarkedForDestroy()) continue;
    if (auto* b = dynamic_cast<const Behaviour*>(c); b && !b->enabled()) continue;
    return true;
  }
  return false;
}

// A list that keeps its storage between pointer events: one per nesting level, as a handler may
// route again while an outer level still holds its own.
template <class T>
class ScratchList {
public:
  ScratchList() {
    // The pool grows only when nesting is deeper than ever before. A deque keeps references to its
    // elements valid when it grows at the end, so the lists of outer levels stay where list_
    // points.
    if (Pool().size() == Depth()) Pool().emplace_back();
    list_ = &Pool()[Depth()++];
    list_->clear();
  }
  // Levels are handed out as a stack, so lists must end in the reverse order of their creation, as
  // local variables do.
  ~ScratchList() { --Depth(); }
  ScratchList(const ScratchList&) = delete;
  ScratchList& operator=(const ScratchList&) = delete;
  std::vector<T>& list() { return *list_; }

private:
  static std::deque<std::vector<T>>& Pool() {
    static std::deque<std::vector<T>> pool;
    return pool;
  }
  static std::size_t& Depth() {
    static std::size_t depth = 0;
    return depth;
  }
  std::vector<T>* list_;
};

// Calls every component of the target that implements H and can receive now. An empty target does
// nothing, so callers pass the result of FindHandler untested.
template <class H, class F>
void Deliver(const Ref<GameObject>& target, std::string_view method, F&& call) {
  GameObject* go = target.get();
  if (!go) return;
  ScratchList<Component*> scratch;
  std::vector<Component*>& snapshot = scratch.list();
  // A copy is walked because a handler may add or remove components. Each one is checked again
  // just before its turn, since an earlier handler may have destroyed or disabled it.
  snapshot.assign(go->components().begin(), go->components().end());
  for (Component* c : snapshot) {
    if (!Ref<Component>(c) || !Receives(*c)) continue;
    if (auto* h = dynamic_cast<H*>(c)) detail::Boundary(*c, method, [&] { call(*h); });
  }
}

// The position of a graphic in the depth-first walk of a canvas (each object's graphics in component
// order, then its children): the sibling indices from the canvas object down, then -1 and the
// component index. False when the walk from root would not reach it: another branch, an inactive
// object, or an object whose canvas is disabled on the way.
bool WalkKey(const GameObject& root, const Graphic& g, std::vector<int>& key) {
  const std::size_t start = key.size();
  const GameObject* go = g.ownerUnchecked();
  if (!go || !go->activeInHierarchy()) return false;
  const auto& components = go->components();
  const auto at = std::find(components.begin(), components.end(), static_cast<const Component*>(&g));
  key.push_back(static_cast<int>(at - components.begin()));
  key.push_back(-1);
  for (const GameObject* o = go;; ) {
    // Tested before the root comparison, so a disabled canvas on the root itself also ends the
    // search.
    if (auto c = o->GetComponent<Canvas>(); c && !c->enabled()) break;
    if (o == &root) {
      std::reverse(key.begin() + static_cast<std::ptrdiff_t>(start), key.end());
      return true;
    }
    const Transform* parent = o->transform().parentUnchecked();
    if (!parent) break;
    key.push_back(o->transform().GetSiblingIndex());
    o = &detail::OwnerObject(*parent);
  }
  // The vector is shared by many keys, so a failed walk takes back only what it appended.
  key.resize(start);
  return false;
}

// Appends the object and its ancestors, innermost first; an empty reference appends nothing.
void Chain(const Ref<GameObject>& go, std::vector<Ref<GameObject>>& chain) {
  for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parentUnchecked())
    chain.emplace_back(&detail::OwnerObject(*t));
}

}  // namespace

// Starts at the object itself and climbs, so the nearest active handler wins; empty when there is
// none up to the top.
template <class H>
Ref<GameObject> FindHandler(const Ref<GameObject>& go) {
  for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parentUnchecked()) {
    GameObject& o = detail::OwnerObject(*t);
    if (o.activeInHierarchy() && HasHandler<H>(o)) return Ref<GameObject>(&o);
  }
  return {};
}
// The template body is in a source file, so other files can link only against the instantiations
// named here.
template Ref<GameObject> FindHandler<IPointerDownHandler>(const Ref<GameObject>&);
template Ref<GameObject> FindHandler<IPointerUpHandler>(const Ref<GameObject>&);
template Ref<GameObject> FindHandler<IPointerClickHandler>(const Ref<GameObject>&);
template Ref<GameObject> FindHandler<IDragHandler>(const Ref<GameObject>&);

Ref<EventSystem> EventSystem::current() {
  for (EventSystem* es : engine::detail::AllObjectsOfType<EventSystem>())
    if (!es->isDestroyed() && !es->isMarkedForDestroy() && es->isActiveAndEnabled()) return Ref<EventSystem>(es);
  return {};
}

// Fills results from front to back: canvas by canvas, and within a canvas the graphic drawn last
// comes first. Earlier contents are dropped even when nothing is hit.
void EventSystem::RaycastAll(Vector2 p, std::vector<RaycastResult>& results) {
  results.clear();
  // Only the graphics under the point are placed in the hierarchy; the rest cost one bounds test.
  static std::vector<Graphic*> under;
  under.clear();
  for (Graphic* g : State().graphics)
    if (g->enabled() && g->raycastTarget() && !g->isMarkedForDestroy() && g->Raycast(p)) under.push_back(g);
  if (under.empty()) return;
  static std::vector<Canvas*> roots;
  roots.clear();
  for (Canvas* c : State().canvases)
    if (c->isActiveAndEnabled() && c->isRootCanvas()) roots.push_back(c);
  // Highest sorting order first, ties in creation order: an insertion sort, which (unlike
  // std::stable_sort) takes no temporary buffer from the heap.
  for (std::size_t i = 1; i < roots.size(); ++i) {
    Canvas* const c = roots[i];
    std::size_t j = i;
    // The strict comparison keeps ties in place: orders 0, 5, 5 become the first 5, the second 5,
    // then 0.
    for (; j > 0 && roots[j - 1]->sortingOrder() < c->sortingOrder(); --j) roots[j] = roots[j - 1];
    roots[j] = c;
  }
  // Each hit stores offsets into keys, not pointers, because keys may reallocate while later
  // graphics are added.
  struct Hit {
    Graphic* graphic;
    std::size_t begin, end;
  };
  static std::vector<Hit> hits;
  static std::vector<int> keys;
  for (Canvas* c : roots) {
    hits.clear();
    keys.clear();
    for (Graphic* g : under) {
      const std::size_t begin = keys.size();
      // A graphic outside this root's tree fails here and leaves keys unchanged; graphics of
      // nested canvases are reached through their root.
      if (WalkKey(*c->ownerUnchecked(), *g, keys)) hits.push_back({g, begin, keys.size()});
    }
    // Later in the walk first.
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
      return std::lexicographical_compare(keys.begin() + static_cast<std::ptrdiff_t>(b.begin),
                                          keys.begin() + static_cast<std::ptrdiff_t>(b.end),
                                          keys.begin() + static_cast<std::ptrdiff_t>(a.begin),
                                          keys.begin() + static_cast<std::ptrdiff_t>(a.end));
    });
    // A graphic whose group does not block raycasts is left out, so the pointer reaches what lies
    // behind it.
    for (const Hit& h : hits)
      if (GroupStateOf(*h.graphic->ownerUnchecked()).blocksRaycasts)
        results.push_back(RaycastResult{Ref<GameObject>(h.graphic->ownerUnchecked()), p});
  }
}

Ref<GameObject> EventSystem::RaycastTop(Vector2 p) {
  static std::vector<RaycastResult> results;
  RaycastAll(p, results);
  return results.empty() ? Ref<GameObject>() : results.front().gameObject;
}

// The inject calls only append to the queue; no handler runs before Process reaches the event.
void EventSystem::InjectPointerDown(int id, Vector2 p) { State().queue.push_back({id, PointerAction::Down, p}); }
void EventSystem::InjectPointerMove(int id, Vector2 p) { State().queue.push_back({id, PointerAction::Move, p}); }
void EventSystem::InjectPointerUp(int id, Vector2 p) { State().queue.push_back({id, PointerAction::Up, p}); }

// True means that the events were queued, not that the object was clicked: another graphic
// covering its centre would take the press.
bool EventSystem::InjectClick(std::string_view path) {
  Ref<GameObject> go = GameObject::Find(path);
  if (!go) return false;
  auto* rt = dynamic_cast<RectTransform*>(&go->transform());
  if (!rt) return false;
  std::array<Vector3, 4> corners;
  rt->GetWorldCorners(corners);
  // Corners 0 and 2 are opposite, so their mean is the centre: (10, 20) and (110, 60) give (60,
  // 40).
  const Vector2 centre((corners[0].x + corners[2].x) / 2.0f, (corners[0].y + corners[2].y) / 2.0f);
  // Pointer -1 is also the mouse of PollInput, so both share hover state and click count. With all
  // three events at one point, the release adds no movement and starts no drag.
  InjectPointerMove(-1, centre);
  InjectPointerDown(-1, centre);
  InjectPointerUp(-1, centre);
  return true;
}

std::size_t EventSystem::queuedEvents() { return State().queue.size(); }

void EventSystem::Process() {
  auto& queue = State().queue;
  Ref<EventSystem> es = current();
  if (!es) {
    // Without an active event system the events are dropped, so old input is not replayed when one
    // appears later.
    queue.clear();
    return;
  }
  while (!queue.empty()) {
    // Copied and removed before routing, as a handler may inject more events or clear the queue.
    // Events injected by handlers are handled in this same call.
    const PointerEvent e = queue.front();
    queue.pop_front();
    // A handler may have disabled or destroyed the event system; what is left in the queue is then
    // discarded.
    if (!es || !es->isActiveAndEnabled()) continue;
    es->Route(e);
  }
}

// Null until an event of this id has been routed. Up resets the press but leaves the entry, so
// position and click history outlast the release.
const PointerEventData* EventSystem::pointer(int id) const {
  auto it = pointers_.find(id);
  return it == pointers_.end() ? nullptr : &it->second;
}

bool EventSystem::IsPointerOverGameObject(int id) const {
  const PointerEventData* d = pointer(id);
  return d && static_cast<bool>(d->pointerEnter);
}

void EventSystem::Route(const PointerEvent& e) {
  auto [it, fresh] = pointers_.try_emplace(e.pointerId);
  PointerEventData& d = it->second;
  // A new pointer starts at its first reported position; otherwise its first delta would be
  // measured from the default one.
  if (fresh) {
    d.pointerId = e.pointerId;
    d.position = e.position;
  }
  switch (e.action) {
    case PointerAction::Down: Down(d, e.position); break;
    case PointerAction::Move: Move(d, e.position); break;
    case PointerAction::Up: Up(d, e.position); break;
  }
}

// Only the part of the two ancestor chains that differs is told. From A/B/C to A/D, C and B get
// exit, innermost first, then D gets enter, while A stays hovered and hears nothing.
void EventSystem::UpdateHover(PointerEventData& d, Ref<GameObject> over) {
  // An empty target goes on even when pointerEnter already reads empty, which then only resets
  // pointerEnter since both chains are empty.
  if (over == d.pointerEnter && over) return;
  ScratchList<Ref<GameObject>> oldList, newList, enteringList;
  std::vector<Ref<GameObject>>& oldChain = oldList.list();
  std::vector<Ref<GameObject>>& newChain = newList.list();
  Chain(d.pointerEnter, oldChain);
  Chain(over, newChain);
  auto inChain = [](const std::vector<Ref<GameObject>>& c, const Ref<GameObject>& g) {
    return std::find(c.begin(), c.end(), g) != c.end();
  };
  for (const auto& g : oldChain) {
    if (inChain(newChain, g)) break;
    Deliver<IPointerExitHandler>(g, "OnPointerExit", [&](IPointerExitHandler& h) { h.OnPointerExit(d); });
    d.hovered.erase(std::remove(d.hovered.begin(), d.hovered.end(), g), d.hovered.end());
  }
  // Set between the two loops: exit handlers still see the object being left, enter handlers see
  // the new one.
  d.pointerEnter = over;
  std::vector<Ref<GameObject>>& entering = enteringList.list();
  for (const auto& g : newChain) {
    if (inChain(oldChain, g)) break;
    entering.push_back(g);
  }
  // The chain runs from inside out, so the reverse walk enters parents before their children.
  for (auto it = entering.rbegin(); it != entering.rend(); ++it) {
    d.hovered.push_back(*it);
    Deliver<IPointerEnterHandler>(*it, "OnPointerEnter", [&](IPointerEnterHandler& h) { h.OnPointerEnter(d); });
  }
}

void EventSystem::Down(PointerEventData& d, Vector2 p) {
  if (d.pointerPress || d.pointerDrag) Up(d, d.position);  // a lost release: end the previous press first
  d.delta = p - d.position;
  d.position = p;
  const Ref<GameObject> hit = RaycastTop(p);
  d.pointerCurrentRaycast = RaycastResult{hit, p};
  UpdateHover(d, hit);
  d.pressPosition = p;
  d.pointerPressRaycast = d.pointerCurrentRaycast;
  d.eligibleForClick = true;
  d.useDragThreshold = true;
  d.dragging = false;
  // Hover handlers above saw the jump to the press point; the press handlers see no movement.
  d.delta = Vector2(0.0f, 0.0f);
  // The nearest down handler takes the press; only when there is none does the nearest click
  // handler take it.
  Ref<GameObject> press = FindHandler<IPointerDownHandler>(hit);
  if (!press) press = FindHandler<IPointerClickHandler>(hit);
  const float now = Time::unscaledTime();
  // Counts presses on the same object less than 0.3 apart, each measured from the press before.
  // Presses at 1.0, 1.2 and 1.6 give counts 1, 2 and 1. rawPointerPress serves the comparison
  // because Up clears pointerPress but leaves this one.
  if (press && press == d.rawPointerPress && now - d.clickTime < 0.3f) ++d.clickCount;
  else d.clickCount = 1;
  d.clickTime = now;
  d.pointerPress = press;
  d.rawPointerPress = press;
  Deliver<IPointerDownHandler>(press, "OnPointerDown", [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
  // Searched separately from the press, so a button may be pressed while an ancestor is dragged.
  // It runs after the down handlers, whose changes to the hierarchy therefore count.
  d.pointerDrag = FindHandler<IDragHandler>(hit);
  Deliver<IInitializePotentialDragHandler>(d.pointerDrag, "OnInitializePotentialDrag",
                                           [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
}

void EventSystem::Move(PointerEventData& d, Vector2 p) {
  d.delta = p - d.position;
  d.position = p;
  const Ref<GameObject> hit = RaycastTop(p);
  d.pointerCurrentRaycast = RaycastResult{hit, p};
  UpdateHover(d, hit);
  // A resting finger is reported every frame; only a pointer that moved drags.
  if (!d.pointerDrag || (d.delta.x == 0.0f && d.delta.y == 0.0f)) return;
  if (!d.dragging) {
    const float threshold = static_cast<float>(pixelDragThreshold);
    // Distance is taken from the press point and compared as squares. With a threshold of 10, an
    // offset of (6, 7) gives 85 and waits, while (6, 8) gives 100 and starts the drag.
    if (d.useDragThreshold && (p - d.pressPosition).sqrMagnitude() < threshold * threshold) return;
    Deliver<IBeginDragHandler>(d.pointerDrag, "OnBeginDrag", [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
    d.dragging = true;
    // Once a drag has begun, the release can no longer count as a click. The same move goes on to
    // deliver the first OnDrag.
    d.eligibleForClick = false;
  }
  Deliver<IDragHandler>(d.pointerDrag, "OnDrag", [&](IDragHandler& h) { h.OnDrag(d); });
}

void EventSystem::Up(PointerEventData& d, Vector2 p) {
  // A release away from the last position is first played as a move, so hover and drag are up to
  // date before the press ends.
  if (p.x != d.position.x || p.y != d.position.y) Move(d, p);
  const Ref<GameObject> hit = RaycastTop(p);
  Deliver<IPointerUpHandler>(d.pointerPress, "OnPointerUp", [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
  const Ref<GameObject> clickUnder = FindHandler<IPointerClickHandler>(hit);
  // A click needs the nearest click handler under the release to be the pressed object itself. If
  // a child with only a down handler took the press, its clickable parent gets no click.
  if (d.pointerPress && clickUnder == d.pointerPress && d.eligibleForClick)
    Deliver<IPointerClickHandler>(d.pointerPress, "OnPointerClick", [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
  if (d.dragging)
    Deliver<IEndDragHandler>(d.pointerDrag, "OnEndDrag", [&](IEndDragHandler& h) { h.OnEndDrag(d); });
  // Cleared after the handlers, so up, click and end-drag handlers still see the whole press.
  d.dragging = false;
  d.eligibleForClick = false;
  d.pointerPress = {};
  d.pointerDrag = {};
  if (d.pointerId >= 0) UpdateHover(d, {});  // a lifted finger leaves what it was over
}

// Pointers are forgotten without exit, up or end-drag calls. The queue belongs to State(), not to
// this object, so its pending events go too.
void EventSystem::OnEngineDisable() {
  pointers_.clear();
  State().queue.clear();
}

void EventSystem::Reflect(TypeBuilder<EventSystem>& b) {
  b.Field("pixelDragThreshold", &EventSystem::pixelDragThreshold)
      .Field("sendNavigationEvents", &EventSystem::sendNavigationEvents);
}

}  // namespace engine::ui

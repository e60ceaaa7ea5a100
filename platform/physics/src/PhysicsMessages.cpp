#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "PhysicsWorld.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"

namespace engine::detail {
namespace {

// Contacts closer than this count as touching for collision pairs; triggers need an overlap.
constexpr float kTouchDistance = 0.01f;

using Kind = PairEvent;

const char* MessageName(bool trigger, Kind kind) {
  static const char* names[2][3] = {{"OnCollisionExit", "OnCollisionEnter", "OnCollisionStay"},
                                    {"OnTriggerExit", "OnTriggerEnter", "OnTriggerStay"}};
  return names[trigger ? 1 : 0][static_cast<int>(kind)];
}

bool InWorld(const Ref<Collider>& c) {
  Collider* p = c.get();
  return p && PhysicsAccess::Node(*p) != nullptr;
}

// The collider's own object, then its body's object when that is another one.
struct Receivers {
  std::array<GameObject*, 2> objects{};
  int count = 0;
  GameObject* const* begin() const { return objects.data(); }
  GameObject* const* end() const { return objects.data() + count; }
};

Receivers ReceiversOf(Collider& c) {
  Receivers out;
  GameObject* own = c.ownerUnchecked();
  if (own) out.objects[out.count++] = own;
  if (ColliderNode* n = PhysicsAccess::Node(c); n && n->body) {
    GameObject* bodyObject = n->body->rb->ownerUnchecked();
    if (bodyObject && bodyObject != own) out.objects[out.count++] = bodyObject;
  }
  return out;
}

Vector3 VelocityOf(const ColliderNode* n) {
  if (!n || !n->body || !n->body->dynamic()) return Vector3(0, 0, 0);
  return FromBt(n->body->preStepVelocity);
}

// Fills `col` in place so its contact list keeps its capacity.
void FillCollision(Collision& col, const Ref<Collider>& self, const Ref<Collider>& other, const Touch* touch,
                   bool selfIsFirst) {
  Collider& o = *other.get();
  col.collider = other;
  col.rigidbody = o.attachedRigidbody();
  col.gameObject = o.gameObject();
  col.transform = col.rigidbody ? Ref<Transform>(&col.rigidbody.get()->transform()) : Ref<Transform>(&o.transform());
  col.contacts.clear();
  col.relativeVelocity = Vector3(0.0f, 0.0f, 0.0f);
  col.impulse = Vector3(0.0f, 0.0f, 0.0f);
  if (touch) {
    const float sign = selfIsFirst ? 1.0f : -1.0f;
    for (ContactPoint cp : touch->contacts) {
      cp.normal = cp.normal * sign;
      cp.thisCollider = self;
      cp.otherCollider = other;
      col.contacts.push_back(cp);
    }
    col.impulse = FromBt(touch->impulse * sign);
    col.relativeVelocity = VelocityOf(PhysicsAccess::Node(o)) - VelocityOf(PhysicsAccess::Node(*self.get()));
  }
}

void Call(MonoBehaviour& mb, bool trigger, Kind kind, Collider& other, Collision* col) {
  const char* name = MessageName(trigger, kind);
  Boundary(mb, name, [&] {
    if (trigger) {
      if (kind == Kind::Exit) mb.OnTriggerExit(other);
      else if (kind == Kind::Enter) mb.OnTriggerEnter(other);
      else mb.OnTriggerStay(other);
    } else {
      if (kind == Kind::Exit) mb.OnCollisionExit(*col);
      else if (kind == Kind::Enter) mb.OnCollisionEnter(*col);
      else mb.OnCollisionStay(*col);
    }
  });
}

// Sends one message of a pair to one side; false once either collider left the world.
bool SendSide(MessageBuffers& buffers, const Ref<Collider>& self, const Ref<Collider>& other, bool trigger, Kind kind,
              const Touch* touch, bool selfIsFirst) {
  if (!InWorld(self) || !InWorld(other)) return false;
  Collision* col = nullptr;
  if (!trigger) {
    col = &buffers.collision;
    FillCollision(*col, self, other, touch, selfIsFirst);
  }
  std::vector<Ref<MonoBehaviour>>& targets = buffers.receivers;
  for (GameObject* go : ReceiversOf(*self.get())) {
    if (!go->activeInHierarchy()) continue;
    targets.clear();
    for (Component* c : go->components())
      if (auto* mb = dynamic_cast<MonoBehaviour*>(c)) targets.emplace_back(mb);
    for (const Ref<MonoBehaviour>& t : targets) {
      MonoBehaviour* mb = t.get();
      if (!mb || mb->isMarkedForDestroy()) continue;
      if (!InWorld(self) || !InWorld(other)) return false;
      Call(*mb, trigger, kind, *other.get(), col);
    }
  }
  return true;
}

bool KeyBefore(const std::pair<PairKey, PairState>& entry, const PairKey& key) { return entry.first < key; }

// This step's touch of `key`, or null.
const Touch* FindTouch(const MessageBuffers& b, const PairKey& key) {
  const auto at = std::lower_bound(b.byKey.begin(), b.byKey.end(), key,
                                   [&b](std::uint32_t i, const PairKey& k) { return b.touches[i].key < k; });
  return at != b.byKey.end() && b.touches[*at].key == key ? &b.touches[*at] : nullptr;
}

Touch& TouchOf(MessageBuffers& b, const PairKey& key) {
  const auto at = std::lower_bound(b.byKey.begin(), b.byKey.end(), key,
                                   [&b](std::uint32_t i, const PairKey& k) { return b.touches[i].key < k; });
  if (at != b.byKey.end() && b.touches[*at].key == key) return b.touches[*at];
  if (b.touchCount == b.touches.size()) b.touches.emplace_back();
  Touch& t = b.touches[b.touchCount];
  t.key = key;
  t.contacts.clear();
  t.impulse = btVector3(0, 0, 0);
  b.byKey.insert(at, static_cast<std::uint32_t>(b.touchCount));
  b.touchCount += 1;
  return t;
}

}  // namespace

bool PhysicsWorld::HasPair(const PairKey& key) const {
  const auto at = std::lower_bound(pairs_.begin(), pairs_.end(), key, KeyBefore);
  return at != pairs_.end() && at->first == key;
}

void PhysicsWorld::SendMessages() {
  MessageBuffers b = std::move(messageBuffers_);
  b.touchCount = 0;
  b.byKey.clear();
  const int manifolds = dispatcher_->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int count = m->getNumContacts();
    for (int k = 0; k < count; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      ColliderNode* c0 = Resolve(m->getBody0(), pt.m_index0);
      ColliderNode* c1 = Resolve(m->getBody1(), pt.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      const bool trigger = c0->trigger || c1->trigger;
      if (trigger ? pt.getDistance() > 0.0f : pt.getDistance() > kTouchDistance) continue;
      if (!LayersCollide(c0->layer, c1->layer) || (!c0->body && !c1->body)) continue;
      if (!trigger && !(c0->body && c0->body->dynamic()) && !(c1->body && c1->body->dynamic())) continue;
      bool zeroFirst = c0->sequence < c1->sequence;
      if (trigger && c0->trigger != c1->trigger) zeroFirst = c0->trigger;
      ColliderNode* first = zeroFirst ? c0 : c1;
      ColliderNode* second = zeroFirst ? c1 : c0;
      Touch& touch = TouchOf(b, PairKey{first->sequence, second->sequence, trigger});
      touch.first = first;
      touch.second = second;
      if (trigger) continue;
      // Bullet's normal points from body 1 toward body 0.
      const btVector3 n = zeroFirst ? pt.m_normalWorldOnB : -pt.m_normalWorldOnB;
      ContactPoint cp;
      cp.point = FromBt((pt.m_positionWorldOnA + pt.m_positionWorldOnB) * 0.5f);
      cp.normal = FromBt(n);
      cp.separation = pt.getDistance();
      touch.contacts.push_back(cp);
      touch.impulse += n * pt.m_appliedImpulse;
    }
  }

  // Each list holds its exits, then its enters, then its stays, each in key order.
  for (auto& list : b.messages) list.clear();
  for (const auto& [key, state] : pairs_)
    if (!FindTouch(b, key)) b.messages[key.trigger ? 1 : 0].push_back({Kind::Exit, key, state});
  b.nextPairs.clear();
  for (std::uint32_t i : b.byKey) {
    const Touch& touch = b.touches[i];
    PairState state{Ref<Collider>(touch.first->collider), Ref<Collider>(touch.second->collider), touch.key.trigger};
    if (!HasPair(touch.key)) b.messages[touch.key.trigger ? 1 : 0].push_back({Kind::Enter, touch.key, state});
    b.nextPairs.emplace_back(touch.key, state);
  }
  for (const auto& [key, state] : b.nextPairs) b.messages[key.trigger ? 1 : 0].push_back({Kind::Stay, key, state});
  std::swap(pairs_, b.nextPairs);

  for (int list : {1, 0}) {
    for (const PairMessage& e : b.messages[list]) {
      const Touch* touch = FindTouch(b, e.key);
      if (e.kind != Kind::Exit && !HasPair(e.key)) continue;  // dropped during this pass
      if (SendSide(b, e.state.first, e.state.second, e.state.trigger, e.kind, touch, true))
        SendSide(b, e.state.second, e.state.first, e.state.trigger, e.kind, touch, false);
    }
  }
  messageBuffers_ = std::move(b);
}

std::vector<physics::PairInfo> PhysicsWorld::Pairs() const {
  std::vector<physics::PairInfo> out;
  for (const auto& [key, state] : pairs_) out.push_back({state.first, state.second, state.trigger});
  return out;
}

}  // namespace engine::detail

/*
 * Turns the contact points held in Bullet's manifolds into enter, stay and exit messages for
 * scripts. SendMessages groups the points by collider pair, compares the pairs with pairs_ from
 * the previous pass, and queues events from the difference. SendSide delivers an event to the
 * receivers of one collider, with a Collision from MakeCollision when the pair is no trigger pair.
 * Handlers may remove colliders while the queue is being sent, so pairs_ is replaced before the
 * first call and both colliders are checked again before each call.
 */
#include <array>
#include <map>
#include <memory_resource>
#include <optional>
#include <vector>

#include "PhysicsWorld.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"

namespace engine::detail {
namespace {

// Contacts closer than this count as touching for collision pairs; triggers need an overlap.
constexpr float kTouchDistance = 0.01f;

// Gathered from the manifold points of one pair during a single SendMessages pass. A handler can
// remove a collider and free its node, so once sending starts the node pointers must not be
// followed; the send loop reads just contacts and impulse.
struct Touch {
  ColliderNode* first = nullptr;
  ColliderNode* second = nullptr;
  bool trigger = false;
  bool wantsContacts = false;          // some receiver of either side handles collision messages
  std::vector<ContactPoint> contacts;  // normals toward `first`
  btVector3 impulse{0, 0, 0};
};

// The values index the tables in MessageName and MessageBit, so the three orders must change
// together.
enum class Kind { Exit, Enter, Stay };

const char* MessageName(bool trigger, Kind kind) {
  static const char* names[2][3] = {{"OnCollisionExit", "OnCollisionEnter", "OnCollisionStay"},
                                    {"OnTriggerExit", "OnTriggerEnter", "OnTriggerStay"}};
  return names[trigger ? 1 : 0][static_cast<int>(kind)];
}

bool InWorld(const Ref<Collider>& c) {
  Collider* p = c.get();
  return p && PhysicsAccess::Node(*p) != nullptr;
}

// The collider's object, then its body's object when that is another one.
struct ReceiverObjects {
  std::array<GameObject*, 2> objects{};
  std::size_t count = 0;
  GameObject** begin() { return objects.data(); }
  GameObject** end() { return objects.data() + count; }
};

// A collider on a child of its body's object yields two receivers, its own object first. On the
// body's own object it yields one, so the scripts there are not called twice.
ReceiverObjects Receivers(Collider& c) {
  ReceiverObjects out;
  GameObject* own = c.ownerUnchecked();
  if (own) out.objects[out.count++] = own;
  if (ColliderNode* n = PhysicsAccess::Node(c); n && n->body) {
    GameObject* bodyObject = n->body->rb->ownerUnchecked();
    if (bodyObject && bodyObject != own) out.objects[out.count++] = bodyObject;
  }
  return out;
}

std::uint64_t MessageBit(bool trigger, Kind kind) {
  static constexpr Message bits[2][3] = {
      {Message::OnCollisionExit, Message::OnCollisionEnter, Message::OnCollisionStay},
      {Message::OnTriggerExit, Message::OnTriggerEnter, Message::OnTriggerStay}};
  return Bit(bits[trigger ? 1 : 0][static_cast<int>(kind)]);
}

constexpr std::uint64_t kCollisionMessages =
    Bit(Message::OnCollisionEnter) | Bit(Message::OnCollisionStay) | Bit(Message::OnCollisionExit);

// Whether a component of the collider's receivers overrides one of the messages: the others would only
// run the empty base methods, so their messages (and the contact copies) are not made at all.
bool HasReceiver(Collider& c, std::uint64_t messages) {
  for (GameObject* go : Receivers(c))
    for (Component* comp : go->components())
      if ((comp->messageMask() & messages) != 0) return true;
  return false;
}

// Uses the velocity Step stored before the solver ran, because Bullet's own value already contains
// the collision response by now. Static and kinematic sides count as at rest.
Vector3 VelocityOf(const ColliderNode* n) {
  if (!n || !n->body || !n->body->dynamic()) return Vector3(0, 0, 0);
  return FromBt(n->body->preStepVelocity);
}

// Describes the pair as seen from `self`. Stored normals and impulse face `first`, so the other
// side gets them negated: (0, 1, 0) for first becomes (0, -1, 0) for second. `touch` is null for
// an exit, which then carries no contacts.
Collision MakeCollision(const Ref<Collider>& self, const Ref<Collider>& other, const Touch* touch, bool selfIsFirst) {
  Collision col;
  Collider& o = *other.get();
  col.collider = other;
  col.rigidbody = o.attachedRigidbody();
  col.gameObject = o.gameObject();
  col.transform = col.rigidbody ? Ref<Transform>(&col.rigidbody.get()->transform()) : Ref<Transform>(&o.transform());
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
  return col;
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
bool SendSide(const Ref<Collider>& self, const Ref<Collider>& other, bool trigger, Kind kind, const Touch* touch,
              bool selfIsFirst, std::pmr::memory_resource* pool) {
  if (!InWorld(self) || !InWorld(other)) return false;
  // Having no handler on this side is not a failure, so the caller still goes on to the other
  // side.
  if (!HasReceiver(*self.get(), MessageBit(trigger, kind))) return true;
  std::optional<Collision> col;
  if (!trigger) col = MakeCollision(self, other, touch, selfIsFirst);
  for (GameObject* go : Receivers(*self.get())) {
    if (!go->activeInHierarchy()) continue;
    // The scripts are collected as references first, because a handler may add or destroy
    // components and so change the list being walked.
    std::pmr::vector<Ref<MonoBehaviour>> targets(pool);
    for (Component* c : go->components())
      if (auto* mb = dynamic_cast<MonoBehaviour*>(c)) targets.emplace_back(mb);
    for (const Ref<MonoBehaviour>& t : targets) {
      MonoBehaviour* mb = t.get();
      if (!mb || mb->isMarkedForDestroy()) continue;
      // An earlier handler may have removed either collider; returning false also keeps the other
      // side from being told.
      if (!InWorld(self) || !InWorld(other)) return false;
      Call(*mb, trigger, kind, *other.get(), col ? &*col : nullptr);
    }
  }
  return true;
}

}  // namespace

void PhysicsWorld::SendMessages() {
  std::pmr::map<PairKey, Touch> current(&messagePool_);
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
      // The broadphase judged a compound by the union of its children's layers, so the exact two
      // layers are tested here.
      if (!LayersCollide(c0->layer, c1->layer) || (!c0->body && !c1->body)) continue;
      if (!trigger && !(c0->body && c0->body->dynamic()) && !(c1->body && c1->body->dynamic())) continue;
      // The older collider goes first, except that a trigger meeting a solid collider goes first
      // whatever its age. Colliders 7 (trigger) and 3 (solid) give the key {7, 3, true}; both
      // solid give {3, 7, false}. A fixed order keeps the keys of two passes comparable.
      bool zeroFirst = c0->sequence < c1->sequence;
      if (trigger && c0->trigger != c1->trigger) zeroFirst = c0->trigger;
      ColliderNode* first = zeroFirst ? c0 : c1;
      ColliderNode* second = zeroFirst ? c1 : c0;
      Touch& touch = current[PairKey{first->sequence, second->sequence, trigger}];
      // An unset first marks the pair's first point, so receivers are looked up once per pair.
      if (!touch.first && !trigger)
        touch.wantsContacts = HasReceiver(*first->collider, kCollisionMessages) || HasReceiver(*second->collider, kCollisionMessages);
      touch.first = first;
      touch.second = second;
      touch.trigger = trigger;
      if (trigger || !touch.wantsContacts) continue;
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

  struct Event {
    Kind kind;
    PairKey key;
    PairState state;
  };
  std::pmr::vector<Event> events[2] = {std::pmr::vector<Event>(&messagePool_), std::pmr::vector<Event>(&messagePool_)};
  for (const auto& [key, state] : pairs_)
    if (!current.count(key)) events[key.trigger ? 1 : 0].push_back({Kind::Exit, key, state});
  std::pmr::map<PairKey, PairState> next(&messagePool_);
  for (const auto& [key, touch] : current) {
    PairState state{Ref<Collider>(touch.first->collider), Ref<Collider>(touch.second->collider), touch.trigger};
    if (!pairs_.count(key)) events[key.trigger ? 1 : 0].push_back({Kind::Enter, key, state});
    next.emplace(key, state);
  }
  // A new pair gets its enter and its stay in the same pass, because this walks all of next and
  // not just the older pairs.
  for (const auto& [key, state] : next) events[key.trigger ? 1 : 0].push_back({Kind::Stay, key, state});
  // Replaced before sending, so that DropPairs called from a handler edits the new table and the
  // check below notices it.
  pairs_ = std::move(next);

  // Each list is built in kind order (exits, then enters, then stays) and sent in that order.
  for (int list : {1, 0}) {
    // Trigger events (list 1) go out before collision events (list 0).
    for (const Event& e : events[list]) {
      const auto found = current.find(e.key);
      const Touch* touch = found == current.end() ? nullptr : &found->second;
      if (e.kind != Kind::Exit && !pairs_.count(e.key)) continue;  // dropped during this pass
      if (SendSide(e.state.first, e.state.second, e.state.trigger, e.kind, touch, true, &messagePool_))
        SendSide(e.state.second, e.state.first, e.state.trigger, e.kind, touch, false, &messagePool_);
    }
  }
}

// Copies the pairs of the last SendMessages pass, less those dropped since.
std::vector<physics::PairInfo> PhysicsWorld::Pairs() const {
  std::vector<physics::PairInfo> out;
  for (const auto& [key, state] : pairs_) out.push_back({state.first, state.second, state.trigger});
  return out;
}

}  // namespace engine::detail

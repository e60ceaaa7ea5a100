/*
 * Maintains a tree of transforms in which local position, rotation and scale are stored and world
 * values are worked out through the parent chain. World setters convert to local values and hand
 * them to the local setters, which refuse destroyed objects, store the value and call MarkChanged
 * for the whole subtree. Reparenting here runs through SetParentInternal, which keeps parent_ and
 * the parent's children_ in step. The local-to-world matrix is cached and reused while
 * changeVersion_ stands still.
 */
#include "engine/Transform.h"

#include <algorithm>

#include "World.h"

namespace engine {

namespace {
// An axis scaled to zero has no inverse. Returning 0 keeps infinities and NaN out of the inverse
// transforms.
float SafeDivide(float a, float b) { return b == 0.0f ? 0.0f : a / b; }
Vector3 DivideScale(Vector3 v, Vector3 s) { return Vector3(SafeDivide(v.x, s.x), SafeDivide(v.y, s.y), SafeDivide(v.z, s.z)); }
}  // namespace

// Shared by all transforms. It rises once for each transform MarkChanged reaches, so moving a
// parent with two leaf children adds 3.
std::uint64_t Transform::writeCount_ = 0;
std::uint64_t Transform::parentingCount_ = 0;

// Recurses because each descendant's world pose depends on this transform; without it their cached
// matrices would go stale.
void Transform::MarkChanged() {
  writeCount_ += 1;
  hasChanged_ = true;
  changeVersion_ += 1;
  OnTransformChanged();
  for (Transform* c : children_) c->MarkChanged();
}

Vector3 Transform::TransformPoint(Vector3 p) const {
  // Scale, then rotate, then translate, then the parent does the same. With position (1,0,0),
  // scale 2 and no rotation, (3,0,0) becomes (7,0,0).
  Vector3 local = localPosition_ + localRotation_ * Vector3::Scale(localScale_, p);
  return parent_ ? parent_->TransformPoint(local) : local;
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const {
  // Undoes the steps in reverse, starting from the outermost ancestor: in the example above, (7 -
  // 1) / 2 returns 3.
  Vector3 q = parent_ ? parent_->InverseTransformPoint(p) : p;
  return DivideScale(Quaternion::Inverse(localRotation_) * (q - localPosition_), localScale_);
}

// Leaves out position, so the result is scaled and rotated but not moved.
Vector3 Transform::TransformVector(Vector3 v) const {
  Vector3 local = localRotation_ * Vector3::Scale(localScale_, v);
  return parent_ ? parent_->TransformVector(local) : local;
}

Vector3 Transform::InverseTransformVector(Vector3 v) const {
  Vector3 q = parent_ ? parent_->InverseTransformVector(v) : v;
  return DivideScale(Quaternion::Inverse(localRotation_) * q, localScale_);
}

// Uses rotation alone, so scale does not change the length.
Vector3 Transform::TransformDirection(Vector3 d) const { return rotation() * d; }
Vector3 Transform::InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }

Vector3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }
void Transform::set_position(Vector3 p) { set_localPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }

void Transform::set_localPosition(Vector3 p) {
  ThrowIfDestroyed();
  localPosition_ = p;
  MarkChanged();
}

Quaternion Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }
void Transform::set_rotation(Quaternion q) {
  // The world rotation is parent * local, so the local one is inverse(parent) * world. The order
  // matters because quaternions do not commute.
  set_localRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q);
}

void Transform::set_localRotation(Quaternion q) {
  ThrowIfDestroyed();
  localRotation_ = q;
  MarkChanged();
}

Vector3 Transform::eulerAngles() const { return rotation().eulerAngles(); }
void Transform::set_eulerAngles(Vector3 e) { set_rotation(Quaternion::Euler(e)); }
Vector3 Transform::localEulerAngles() const { return localRotation_.eulerAngles(); }
void Transform::set_localEulerAngles(Vector3 e) { set_localRotation(Quaternion::Euler(e)); }

void Transform::set_localScale(Vector3 s) {
  ThrowIfDestroyed();
  localScale_ = s;
  MarkChanged();
}

// Multiplies the scales axis by axis and ignores rotation, so under a rotated parent with uneven
// scale it is only an approximation.
Vector3 Transform::lossyScale() const {
  return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

Vector3 Transform::right() const { return rotation() * Vector3::right(); }
Vector3 Transform::up() const { return rotation() * Vector3::up(); }
Vector3 Transform::forward() const { return rotation() * Vector3::forward(); }
void Transform::set_right(Vector3 v) { set_rotation(Quaternion::FromToRotation(Vector3::right(), v)); }
void Transform::set_up(Vector3 v) { set_rotation(Quaternion::FromToRotation(Vector3::up(), v)); }
void Transform::set_forward(Vector3 v) { set_rotation(Quaternion::LookRotation(v)); }

void Transform::SetPositionAndRotation(Vector3 position, Quaternion rotation) {
  set_position(position);
  set_rotation(rotation);
}

Ref<Transform> Transform::parent() const {
  ThrowIfDestroyed();
  return Ref<Transform>(parent_);
}

Ref<Transform> Transform::root() const {
  ThrowIfDestroyed();
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return Ref<Transform>(const_cast<Transform*>(t));
}

void Transform::SetParent(Ref<Transform> parent, bool worldPositionStays) {
  ThrowIfDestroyed();
  Transform* p = parent.get();
  if (p) {
    // Linking to itself or a descendant would close a loop, and the recursive walks up and down
    // the tree would never end. The refusal happens before anything is changed.
    for (Transform* a = p; a; a = a->parent_) {
      if (a == this) {
        Debug::LogError("Can't make '" + name() + "' a child of itself or of one of its descendants",
                        ownerUnchecked()->path());
        return;
      }
    }
  }
  SetParentInternal(p, worldPositionStays, -1);
}

void Transform::SetParentInternal(Transform* p, bool worldPositionStays, int siblingIndex) {
  // The world pose must be read while the old parent_ is still linked, since the getters walk that
  // chain.
  const Vector3 worldPos = position();
  const Quaternion worldRot = rotation();
  const Vector3 lossy = lossyScale();
  if (parent_ != p) {
    if (parent_) std::erase(parent_->children_, this);
    parent_ = p;
    parentingCount_ += 1;
    if (p) {
      // A negative index, or one past the end, appends.
      if (siblingIndex < 0 || siblingIndex > static_cast<int>(p->children_.size())) {
        p->children_.push_back(this);
      } else {
        p->children_.insert(p->children_.begin() + siblingIndex, this);
      }
      const int scene = p->ownerUnchecked()->sceneIndex();
      // The whole subtree takes over the new parent's scene. A transform detached to no parent
      // keeps the scene it had.
      std::vector<Transform*> stack{this};
      while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        GameObjectAccess::scene(*t->ownerUnchecked()) = scene;
        for (Transform* c : t->children_) stack.push_back(c);
      }
    }
  }
  if (worldPositionStays) {
    localPosition_ = p ? p->InverseTransformPoint(worldPos) : worldPos;
    localRotation_ = p ? Quaternion::Inverse(p->rotation()) * worldRot : worldRot;
    const Vector3 parentLossy = p ? p->lossyScale() : Vector3::one();
    // An axis on which the new parent's scale is zero cannot be divided and keeps its local scale.
    // Otherwise a world scale of 6 under a parent of 2 gives 3.
    for (int i = 0; i < 3; ++i)
      if (parentLossy[i] != 0.0f) localScale_[i] = lossy[i] / parentLossy[i];
  }
  MarkChanged();
  // The new parent may be inactive where the old one was active, or the reverse.
  detail::RefreshActivation(*ownerUnchecked());
}

Ref<Transform> Transform::GetChild(int index) const {
  ThrowIfDestroyed();
  if (index < 0 || index >= childCount())
    throw IndexOutOfRange("Transform child out of bounds: index " + std::to_string(index) + " of " +
                          std::to_string(childCount()) + " on '" + name() + "'");
  return Ref<Transform>(children_[static_cast<std::size_t>(index)]);
}

Ref<Transform> Transform::Find(std::string_view nameOrPath) const {
  ThrowIfDestroyed();
  const Transform* current = this;
  std::string_view rest = nameOrPath;
  while (true) {
    const auto slash = rest.find('/');
    // With no slash left, this is the whole remainder. "a/b" looks for a child "a", then for "b"
    // among its children.
    const std::string_view part = rest.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : current->children_)
      if (c->ownerUnchecked()->name() == part) {
        // The first child with the name is followed and there is no backtracking: if it lacks the
        // next part, a later sibling of the same name is not tried.
        next = c;
        break;
      }
    if (!next) return {};
    current = next;
    if (slash == std::string_view::npos) return Ref<Transform>(const_cast<Transform*>(current));
    rest = rest.substr(slash + 1);
  }
}

int Transform::GetSiblingIndex() const {
  // Roots have no sibling list, so the index is counted over the live roots of the same scene in
  // the world's object order.
  if (!parent_) {
    int index = 0;
    const int scene = ownerUnchecked()->sceneIndex();
    for (Object* o : TheWorld().objects) {
      auto* go = dynamic_cast<GameObject*>(o);
      if (!go || go->isDestroyed() || go->sceneIndex() != scene || go->transform().parent_) continue;
      if (go == ownerUnchecked()) return index;
      ++index;
    }
    return 0;
  }
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index) {
  ThrowIfDestroyed();
  if (!parent_) return;
  auto& siblings = parent_->children_;
  std::erase(siblings, this);
  // Clamped after this transform was removed: with three siblings the last index is 2, which is
  // where the 3 passed by SetAsLastSibling ends up.
  index = std::clamp(index, 0, static_cast<int>(siblings.size()));
  siblings.insert(siblings.begin() + index, this);
}

void Transform::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

// A transform counts as a child of itself, and a null argument gives false.
bool Transform::IsChildOf(Ref<Transform> other) const {
  const Transform* o = other.get();
  if (!o) return false;
  for (const Transform* t = this; t; t = t->parent_)
    if (t == o) return true;
  return false;
}

void Transform::DetachChildren() {
  ThrowIfDestroyed();
  // Works on a copy because SetParentInternal erases each child from children_ during the loop.
  std::vector<Transform*> children = children_;
  for (Transform* c : children) c->SetParentInternal(nullptr, true, -1);
}

void Transform::Translate(Vector3 t, Space relativeTo) {
  set_position(position() + (relativeTo == Space::Self ? TransformDirection(t) : t));
}

void Transform::Rotate(Vector3 eulers, Space relativeTo) {
  const Quaternion q = Quaternion::Euler(eulers);
  if (relativeTo == Space::Self) {
    // Multiplying on the right turns about the transform's own axes; the world branch multiplies
    // on the left to turn about the world axes.
    set_localRotation(localRotation_ * q);
  } else {
    set_rotation(q * rotation());
  }
}

void Transform::Rotate(Vector3 axis, float angle, Space relativeTo) {
  const Quaternion q = Quaternion::AngleAxis(angle, axis);
  if (relativeTo == Space::Self) {
    set_localRotation(localRotation_ * q);
  } else {
    set_rotation(q * rotation());
  }
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float angle) {
  const Quaternion q = Quaternion::AngleAxis(angle, axis);
  // Rotates the offset from the point and adds it back, then turns the transform by the same
  // rotation so it keeps facing the point the same way.
  set_position(point + q * (position() - point));
  set_rotation(q * rotation());
}

void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp) {
  const Vector3 forward = worldPosition - position();
  // With the target at this very position there is no direction to face, so the rotation stays.
  if (forward.sqrMagnitude() == 0.0f) return;
  set_rotation(Quaternion::LookRotation(forward, worldUp));
}

void Transform::LookAt(Ref<Transform> target, Vector3 worldUp) { LookAt(target->position(), worldUp); }

Matrix4x4 Transform::localToWorldMatrix() const {
  // Every write to this transform or an ancestor bumps changeVersion_.
  if (worldVersion_ == changeVersion_) return world_;
  const Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
  // The parent call refreshes the caches of the ancestors on the way.
  world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
  worldVersion_ = changeVersion_;
  return world_;
}

Matrix4x4 Transform::worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

}  // namespace engine

#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Matrix4x4.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace engine {

enum class Space { World = 0, Self = 1 };

// Local values are stored; world values are derived from the parent chain on every read.
class Transform : public Component {
public:
  Transform() = default;

  Vector3 position() const;
  void set_position(Vector3 p);
  Vector3 localPosition() const { return localPosition_; }
  void set_localPosition(Vector3 p);
  Quaternion rotation() const;
  void set_rotation(Quaternion q);
  Quaternion localRotation() const { return localRotation_; }
  void set_localRotation(Quaternion q);
  Vector3 eulerAngles() const;
  void set_eulerAngles(Vector3 e);
  Vector3 localEulerAngles() const;
  void set_localEulerAngles(Vector3 e);
  Vector3 localScale() const { return localScale_; }
  void set_localScale(Vector3 s);
  Vector3 lossyScale() const;

  Vector3 right() const;
  Vector3 up() const;
  Vector3 forward() const;
  void set_right(Vector3 v);
  void set_up(Vector3 v);
  void set_forward(Vector3 v);

  Ref<Transform> parent() const;
  void set_parent(Ref<Transform> p) { SetParent(p, true); }
  void SetParent(Ref<Transform> parent, bool worldPositionStays = true);
  void SetPositionAndRotation(Vector3 position, Quaternion rotation);
  Ref<Transform> root() const;
  int childCount() const { return static_cast<int>(children_.size()); }
  Ref<Transform> GetChild(int index) const;  // IndexOutOfRange outside [0, childCount)
  Ref<Transform> Find(std::string_view nameOrPath) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  bool IsChildOf(Ref<Transform> other) const;  // true for itself too
  void DetachChildren();

  Vector3 TransformPoint(Vector3 p) const;
  Vector3 TransformPoint(float x, float y, float z) const { return TransformPoint(Vector3(x, y, z)); }
  Vector3 InverseTransformPoint(Vector3 p) const;
  Vector3 InverseTransformPoint(float x, float y, float z) const { return InverseTransformPoint(Vector3(x, y, z)); }
  Vector3 TransformDirection(Vector3 d) const;
  Vector3 TransformDirection(float x, float y, float z) const { return TransformDirection(Vector3(x, y, z)); }
  Vector3 InverseTransformDirection(Vector3 d) const;
  Vector3 InverseTransformDirection(float x, float y, float z) const {
    return InverseTransformDirection(Vector3(x, y, z));
  }
  Vector3 TransformVector(Vector3 v) const;
  Vector3 TransformVector(float x, float y, float z) const { return TransformVector(Vector3(x, y, z)); }
  Vector3 InverseTransformVector(Vector3 v) const;
  Vector3 InverseTransformVector(float x, float y, float z) const { return InverseTransformVector(Vector3(x, y, z)); }

  void Translate(Vector3 translation, Space relativeTo = Space::Self);
  void Translate(float x, float y, float z, Space relativeTo = Space::Self) { Translate(Vector3(x, y, z), relativeTo); }
  void Rotate(Vector3 eulers, Space relativeTo = Space::Self);
  void Rotate(float x, float y, float z, Space relativeTo = Space::Self) { Rotate(Vector3(x, y, z), relativeTo); }
  void Rotate(Vector3 axis, float angle, Space relativeTo = Space::Self);
  void RotateAround(Vector3 point, Vector3 axis, float angle);
  void LookAt(Vector3 worldPosition, Vector3 worldUp = Vector3::up());
  void LookAt(Ref<Transform> target, Vector3 worldUp = Vector3::up());

  Matrix4x4 localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const;

  // Change marks: every write sets hasChanged and bumps the version of this transform and its
  // descendants. Physics compares changeVersion() with the version it last synced.
  bool hasChanged() const { return hasChanged_; }
  void set_hasChanged(bool value) { hasChanged_ = value; }
  std::uint64_t changeVersion() const { return changeVersion_; }
  // Grows with every transform write anywhere, so a reader can skip a scan when nothing moved.
  static std::uint64_t writeCount() { return writeCount_; }
  // Grows whenever a transform changes parent, so a cache of what lies above an object knows when to look again.
  static std::uint64_t parentingCount() { return parentingCount_; }

  // Engine internals.
  Transform* parentUnchecked() const { return parent_; }
  const std::vector<Transform*>& children() const { return children_; }

protected:
  // For subclasses (RectTransform): called after any local write or re-parenting of this transform.
  virtual void OnTransformChanged() {}
  void MarkChanged();

private:
  static std::uint64_t writeCount_;
  static std::uint64_t parentingCount_;
  friend struct TransformAccess;
  void SetParentInternal(Transform* parent, bool worldPositionStays, int siblingIndex);

  Vector3 localPosition_ = Vector3(0.0f, 0.0f, 0.0f);
  Quaternion localRotation_ = Quaternion::identity();
  Vector3 localScale_ = Vector3(1.0f, 1.0f, 1.0f);
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  std::uint64_t changeVersion_ = 1;
  bool hasChanged_ = true;
  // The world matrix as of worldVersion_ (renderers, culling and shadows read it many times a frame).
  mutable Matrix4x4 world_;
  mutable std::uint64_t worldVersion_ = 0;
};

}  // namespace engine

/*
 * Copies the current pose of two skinned meshes into plain meshes and sets them up as posed
 * models. Start looks up the scene objects by name and creates the meshes; Bake fills them, places
 * the models at their sources, then doubles the holder around Pivot and lifts it. If Start found
 * no photo set, Bake returns at once.
 */
#include "world/photo/PoseBaker.h"

#include "core/GameTexts.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

using engine::Vector3;

void PoseBaker::Start() {
  auto first = engine::GameObject::Find(texts::objects::kPhotoRider);
  if (!first) return;  // no photo set in this level
  FirstFilter = first->GetComponent<engine::MeshFilter>();
  SecondFilter = engine::FindComponent<engine::MeshFilter>(texts::objects::kPhotoBike);
  if (auto holder = engine::GameObject::Find(texts::objects::kPhotoHolder)) Holder = engine::Ref<engine::Transform>(&holder->transform());
  FirstMesh = engine::Object::New<engine::Mesh>();
  SecondMesh = engine::Object::New<engine::Mesh>();
}

void PoseBaker::Bake() {
  if (!Holder || !FirstMesh) return;
  // Undoes the shift and lift of an earlier Bake, which would otherwise add up from call to call.
  Holder->set_position(Vector3::zero());
  Holder->set_localScale(Vector3::one());
  if (FirstSkin) FirstSkin->BakeMesh(*FirstMesh);
  if (SecondSkin) SecondSkin->BakeMesh(*SecondMesh);
  if (FirstFilter) FirstFilter->set_mesh(FirstMesh);
  if (SecondFilter) SecondFilter->set_mesh(SecondMesh);
  if (FirstFilter && FirstSource) {
    FirstFilter->transform().set_position(FirstSource->position());
    FirstFilter->transform().set_rotation(FirstSource->rotation());
  }
  if (SecondFilter && SecondSource) {
    SecondFilter->transform().set_position(SecondSource->position());
    SecondFilter->transform().set_rotation(SecondSource->rotation());
  }
  if (Pivot) ScaleAround(*Holder, *Pivot, Vector3(2.0f, 2.0f, 2.0f));
  Holder->set_position(Holder->position() + Vector3(0.0f, 1.0f, 0.0f));
}

void PoseBaker::ScaleAround(engine::Transform& target, engine::Transform& pivot, Vector3 scale) {
  const engine::Ref<engine::Transform> parent = pivot.parent();
  const Vector3 before = pivot.position();
  // Parented with its world pose kept, the pivot moves as target scales, and that drift is then
  // taken off target. With target at x 0, pivot at x 1 and scale going from 1 to 2, the pivot
  // lands at 2, so target moves to -1 and the pivot is back at 1.
  pivot.SetParent(engine::Ref<engine::Transform>(&target), true);
  target.set_localScale(scale);
  target.set_position(target.position() + (before - pivot.position()));
  pivot.SetParent(parent, true);
}

void PoseBaker::Reflect(engine::TypeBuilder<PoseBaker>& type) {
  type.Field("FirstSkin", &PoseBaker::FirstSkin)
      .Field("SecondSkin", &PoseBaker::SecondSkin)
      .Field("FirstSource", &PoseBaker::FirstSource)
      .Field("SecondSource", &PoseBaker::SecondSource)
      .Field("Pivot", &PoseBaker::Pivot)
      .Method("Bake", &PoseBaker::Bake);
}

#pragma once
#include <functional>
#include <map>

#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

namespace engine {
class MeshFilter;
class MeshRenderer;
}

// A surface that shows the projected shadows: drawn again each frame with the shadow material.
class ShadowReceiver : public engine::MonoBehaviour {
public:
  int MeshIndex = 0;
  engine::Ref<engine::MeshFilter> Filter;
  engine::Ref<engine::MeshRenderer> Renderer;
  engine::Ref<engine::Mesh> OwnMesh;
  engine::Ref<engine::Mesh> LibraryMesh;
  engine::Ref<engine::Material> TerrainShadowMaterial;

  engine::Ref<engine::Mesh> GetMesh() const { return LibraryMesh ? LibraryMesh : OwnMesh; }
  // This layer has no terrains: a receiver is always a mesh surface.
  bool IsTerrain() const { return false; }
  void Register();
  void Unregister();

  void Awake() override;
  void Start() override;
  void OnEnable() override { Register(); }
  void OnDisable() override { Unregister(); }
  void OnDestroy() override { Unregister(); }
  void OnBecameVisible() override { Register(); }
  void OnBecameInvisible() override { Unregister(); }

  static void Reflect(engine::TypeBuilder<ShadowReceiver>& type);
};

// A point that wants to know whether it stands in a projected shadow.
class ShadowTrigger : public engine::MonoBehaviour {
public:
  bool WatchShadows = false;
  bool WatchInverse = false;
  bool InShadow = false;
  std::function<void()> ShadowEntered, ShadowStayed, ShadowLeft;

  void UpdateState(bool inShadow);
  void Register();
  void Unregister();

  void Start() override { Register(); }
  void OnEnable() override { Register(); }
  void OnDisable() override { Unregister(); }
  void OnDestroy() override { Unregister(); }

  static void Reflect(engine::TypeBuilder<ShadowTrigger>& type);
};

// The unbatched meshes of statically batched objects, by the number each child is named with.
class MeshLibrary : public engine::MonoBehaviour {
public:
  static engine::Ref<MeshLibrary> Instance();
  engine::Ref<engine::Mesh> GetMesh(int key) const;  // none for an unknown key
  void Awake() override;
  void BuildLibrary();

  std::map<int, engine::Ref<engine::Mesh>> Library;

private:
  static inline engine::Ref<MeshLibrary> instance_;
};

/*
 * Puts receivers and triggers on the shadow manager's lists, picks the mesh a receiver is drawn
 * with, and turns shadow samples into events. The mesh library fills itself in Awake and receivers
 * read it in Start, so it is ready for objects loaded together with it.
 */
#include "world/shadows/ShadowReceiver.h"

#include <charconv>

#include "engine/GameObject.h"
#include "engine/Renderer.h"
#include "engine/Transform.h"
#include "world/shadows/ShadowProjectorManager.h"

void ShadowReceiver::Awake() {
  Filter = GetComponent<engine::MeshFilter>();
  Renderer = GetComponent<engine::MeshRenderer>();
  // Static batching merges meshes, so a batched object's shared mesh is no longer its own; OwnMesh
  // then stays unset and Start asks the library instead.
  if (Filter && !(Renderer && Renderer->isPartOfStaticBatch())) OwnMesh = Filter->sharedMesh();
  LibraryMesh = {};
}

void ShadowReceiver::Start() {
  Register();
  if (Renderer && Renderer->isPartOfStaticBatch())
    if (auto library = MeshLibrary::Instance()) LibraryMesh = library->GetMesh(MeshIndex);
}

void ShadowReceiver::Register() {
  if (!Filter) return;
  ShadowProjectorManager::Instance().RegisterReceiver(*this);
}

// At teardown the manager may go before its receivers, hence the check before Instance is used.
void ShadowReceiver::Unregister() {
  if (!ShadowProjectorManager::HasInstance() || !Filter) return;
  ShadowProjectorManager::Instance().UnregisterReceiver(*this);
}

void ShadowReceiver::Reflect(engine::TypeBuilder<ShadowReceiver>& type) {
  type.Field("MeshIndex", &ShadowReceiver::MeshIndex);
}

// InShadow changes before the callback runs, so a handler reads the new state. Starting outside,
// the samples false, true, true, false give nothing, ShadowEntered, ShadowStayed, ShadowLeft.
void ShadowTrigger::UpdateState(bool inShadow) {
  if (inShadow && !InShadow) {
    InShadow = true;
    if (ShadowEntered) ShadowEntered();
  } else if (inShadow) {
    if (ShadowStayed) ShadowStayed();
  } else if (InShadow) {
    InShadow = false;
    if (ShadowLeft) ShadowLeft();
  }
}

// Without a manager this does nothing; Start calls it again after OnEnable, giving a second
// chance.
void ShadowTrigger::Register() {
  if (ShadowProjectorManager::HasInstance()) ShadowProjectorManager::Instance().RegisterTrigger(*this);
}

void ShadowTrigger::Unregister() {
  if (ShadowProjectorManager::HasInstance()) ShadowProjectorManager::Instance().UnregisterTrigger(*this);
}

void ShadowTrigger::Reflect(engine::TypeBuilder<ShadowTrigger>& type) {
  type.Field("WatchShadows", &ShadowTrigger::WatchShadows).Field("WatchInverse", &ShadowTrigger::WatchInverse);
}

engine::Ref<MeshLibrary> MeshLibrary::Instance() { return instance_; }

engine::Ref<engine::Mesh> MeshLibrary::GetMesh(int key) const {
  // Uses find because operator[] would insert an empty entry for an unknown key.
  const auto it = Library.find(key);
  return it == Library.end() ? engine::Ref<engine::Mesh>() : it->second;
}

void MeshLibrary::Awake() {
  instance_ = engine::Ref<MeshLibrary>(this);
  BuildLibrary();
}

// A bad child stops the building there; the children before it stay.
void MeshLibrary::BuildLibrary() {
  Library.clear();
  engine::Transform& t = transform();
  for (int i = 0; i < t.childCount(); ++i) {
    const engine::Ref<engine::Transform> child = t.GetChild(i);
    const engine::Ref<engine::MeshFilter> filter = child->GetComponent<engine::MeshFilter>();
    const std::string& name = child->gameObject()->name();
    int key = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), key);
    // The whole name must be one int: "12" passes, "12a" leaves characters over, "+12" and
    // overflowing numbers set ec. "07" after "7" is refused as a duplicate key.
    if (!filter || ec != std::errc() || end != name.data() + name.size() || name.empty() || Library.count(key)) {
      engine::Debug::LogError("MeshLibrary: child '" + name + "' is not a mesh entry named by a new number; the library stops there");
      return;
    }
    Library.emplace(key, filter->mesh());
  }
}

#pragma once
#include <vector>

#include "engine/Bounds.h"
#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/RenderComponents.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"

// Small scene utilities wired from scene events or run once at start; none takes part in the run reset.

class ObjectToggle : public engine::MonoBehaviour {
public:
  engine::Ref<engine::GameObject> Target;

  void Activate();

  static void Reflect(engine::TypeBuilder<ObjectToggle>& type);
};

class ObjectActivator : public engine::MonoBehaviour {
public:
  engine::Ref<engine::GameObject> Target;

  void MoveTo(engine::Vector3 position);
  void Show();
  void Hide();

  static void Reflect(engine::TypeBuilder<ObjectActivator>& type);
};

// Flickers the scene's sprites: every 20th renderer visit, walking through them frame after frame, gets a
// coin toss for its visibility.
class RandomRendererToggle : public engine::MonoBehaviour {
public:
  int StepCounter = 0;
  std::vector<engine::Ref<engine::SpriteRenderer>> Renderers;

  void Start() override;
  void Update() override;

  static void Reflect(engine::TypeBuilder<RandomRendererToggle>& type);
};

// Switches on the scene's blob shadow projectors, which are kept off while a scene is edited.
class EnableAllOfType : public engine::MonoBehaviour {
public:
  void Start() override;
};

// Whether this object's hierarchy is still free for batching: not under an enabled batching root and
// holding no static object.
class HierarchyStateCheck : public engine::MonoBehaviour {
public:
  bool IsEffective() const;
  static std::vector<engine::Ref<engine::Transform>> GetAncestors(const engine::Transform& transform);
  static std::vector<engine::Ref<engine::Transform>>& CollectHierarchy(
      engine::Transform& transform, std::vector<engine::Ref<engine::Transform>>& list);
  static std::vector<engine::Ref<engine::Transform>> CollectHierarchy(engine::Transform& transform);

  static void Reflect(engine::TypeBuilder<HierarchyStateCheck>& type);
};

class StaticBatchRoot : public engine::MonoBehaviour {
public:
  void Start() override;
};

class RemoveSelf : public engine::MonoBehaviour {
public:
  void Start() override;
};

class AutoDestroy : public engine::MonoBehaviour {
public:
  float Delay = 5.0f;

  void Start() override;

  static void Reflect(engine::TypeBuilder<AutoDestroy>& type);
};

class AreaBounds : public engine::MonoBehaviour {
public:
  engine::Ref<engine::GameObject> Target;
  engine::Bounds Area;

  bool ComputeBounds();

  static void Reflect(engine::TypeBuilder<AreaBounds>& type);
};

// Samples the baked terrain light under the object once, for tinting it like the ground it stands on.
class GroundLightmapProbe : public engine::MonoBehaviour {
public:
  engine::Color GroundColor = engine::Color(0.0f, 0.0f, 0.0f, 0.0f);

  void Start() override;

  static void Reflect(engine::TypeBuilder<GroundLightmapProbe>& type);
};

// Draws nothing but still takes pointer raycasts: an invisible touch area.
class EmptyGraphic : public engine::ui::Graphic {
protected:
  void OnPopulateMesh(engine::ui::VertexHelper& vh) override;
};

void RegisterObjectUtilityTypes(engine::TypeRegistry& registry);

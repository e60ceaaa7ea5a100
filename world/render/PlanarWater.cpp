/*
 * Renders the scene mirrored at the water plane into a texture and gives that texture to the
 * water's materials. For the camera now drawing, RenderReflection fetches a matching hidden
 * camera, copies the viewer's settings to it, sets mirrored view and clipped projection matrices
 * and renders. Texture and cameras are made on demand, kept between pictures and destroyed by
 * ReleaseReflections. Global render state, namely the pixel light count, inverted culling and the
 * IsRendering flag, is changed for the nested render and put back afterwards.
 */
#include "world/render/PlanarWater.h"

#include <string>

#include "core/GameTexts.h"
#include "engine/GameObject.h"
#include "engine/Graphics.h"
#include "engine/RenderComponents.h"
#include "engine/RenderSettings.h"
#include "engine/Renderer.h"
#include "engine/Transform.h"

using engine::Matrix4x4;
using engine::Vector3;
using engine::Vector4;

bool PlanarWater::IsRendering = false;

void PlanarWater::RenderReflection() {
  const engine::Ref<engine::Renderer> renderer = GetComponent<engine::Renderer>();
  const engine::Ref<engine::Camera> viewer = engine::Camera::current();
  // The nested render can bring water into view and call back here; IsRendering stops that
  // recursion for all water objects. The checks come before any state is changed, so leaving here
  // needs no restoring.
  if (!enabled() || !renderer || !renderer->sharedMaterial() || !renderer->enabled() || !viewer || IsRendering) return;
  IsRendering = true;
  engine::Ref<engine::Camera> r = EnsureReflectionResources(*viewer);
  const Vector3 p = transform().position();
  const Vector3 n = transform().up();
  const int savedLights = engine::QualitySettings::pixelLightCount();
  if (TurnOffPixelLights) engine::QualitySettings::set_pixelLightCount(0);
  CopyCameraSettings(viewer.get(), r.get());
  // Plane as normal and distance, moved by PlaneOffset along the normal. For flat water at height
  // 0 and an offset of 0.07 this is (0, 1, 0, -0.07), the plane y = 0.07.
  const Vector4 plane(n.x, n.y, n.z, -Vector3::Dot(n, p) - PlaneOffset);
  const Matrix4x4 m = BuildReflectionMatrix(plane);
  const Vector3 o = viewer->transform().position();
  const Vector3 mirrored = m.MultiplyPoint(o);
  // The mirror matrix stands on the right, so world points are mirrored first and then seen from
  // the viewer.
  r->set_worldToCameraMatrix(viewer->worldToCameraMatrix() * m);
  // Reads the view matrix just set on the reflection camera, so it has to come after that line.
  const Vector4 clip = PlaneInCameraSpace(*r, p, n, 1.0f);
  // The oblique projection uses the water plane as near plane, which cuts off what lies behind it
  // and would otherwise show in the reflection.
  r->set_projectionMatrix(viewer->CalculateObliqueMatrix(clip));
  // Bit 4 is cleared whatever ReflectedLayers holds, so objects on that layer do not appear in the
  // reflection.
  r->set_cullingMask(ReflectedLayers & ~(1 << 4));
  r->set_targetTexture(ReflectionTarget);
  // Mirroring reverses the winding of triangles; without this the front faces would be culled. It
  // is global state and is reset right after the render.
  engine::GL::set_invertCulling(true);
  r->transform().set_position(mirrored);
  const Vector3 e = viewer->transform().eulerAngles();
  r->transform().set_eulerAngles(Vector3(0.0f, e.y, e.z));
  r->Render();
  r->transform().set_position(o);
  engine::GL::set_invertCulling(false);
  const int reflectionId = engine::Shader::PropertyToID(texts::rendering::kReflectionTex);
  for (const auto& material : renderer->sharedMaterials())
    if (material && material->HasProperty(reflectionId)) material->SetTexture(reflectionId, ReflectionTarget);
  if (TurnOffPixelLights) engine::QualitySettings::set_pixelLightCount(savedLights);
  IsRendering = false;
}

engine::Ref<engine::Camera> PlanarWater::EnsureReflectionResources(engine::Camera& viewer) {
  // A new ReflectionSize takes effect here, at the next render, by replacing the old texture.
  if (!ReflectionTarget || AllocatedSize != ReflectionSize) {
    if (ReflectionTarget) engine::Object::DestroyImmediate(ReflectionTarget);
    ReflectionTarget = engine::Object::New<engine::RenderTexture>(ReflectionSize, ReflectionSize, 16);
    ReflectionTarget->set_name(std::string(texts::rendering::kReflectionTexturePrefix) + std::to_string(GetInstanceID()));
    ReflectionTarget->set_hideFlags(engine::HideFlags::DontSave);
    AllocatedSize = ReflectionSize;
  }
  const engine::Ref<engine::Camera> self(&viewer);
  for (auto it = CameraTable.begin(); it != CameraTable.end(); ++it) {
    if (!(it->first == self)) continue;
    // An entry can outlive its camera, so the reference is tested before it is reused.
    if (it->second) return it->second;
    CameraTable.erase(it);  // destroyed: made again
    // erase invalidates the iterator, so the loop must not go on.
    break;
  }
  const std::string name = std::string(texts::rendering::kReflectionCameraPrefix) + std::to_string(GetInstanceID()) +
                           std::string(texts::rendering::kNameInfix) + std::to_string(viewer.GetInstanceID());
  engine::Ref<engine::GameObject> go = engine::GameObject::Create(name);
  engine::Ref<engine::Camera> camera = go->AddComponent<engine::Camera>();
  // Disabled so that the engine does not draw it by itself; it renders only through the explicit
  // Render call.
  camera->set_enabled(false);
  // CopyCameraSettings looks for this component when the viewer clears with a skybox.
  go->AddComponent<engine::Skybox>();
  go->transform().set_position(transform().position());
  go->transform().set_rotation(transform().rotation());
  go->set_hideFlags(engine::HideFlags::HideAndDontSave);
  CameraTable.emplace_back(self, camera);
  return camera;
}

void PlanarWater::CopyCameraSettings(const engine::Camera* from, engine::Camera* to) {
  if (!to || !from) return;
  to->set_clearFlags(from->clearFlags());
  to->set_backgroundColor(from->backgroundColor());
  if (from->clearFlags() == engine::CameraClearFlags::Skybox) {
    const engine::Ref<engine::Skybox> sky = from->GetComponent<engine::Skybox>();
    const engine::Ref<engine::Skybox> mine = to->GetComponent<engine::Skybox>();
    if (mine) {
      // A viewer without its own sky material gets the component switched off, so the reflection
      // falls back to the scene's sky as well.
      if (!sky || !sky->material()) {
        mine->set_enabled(false);
      } else {
        mine->set_enabled(true);
        mine->set_material(sky->material());
      }
    }
  }
  to->set_farClipPlane(from->farClipPlane());
  to->set_nearClipPlane(from->nearClipPlane());
  to->set_orthographic(from->orthographic());
  to->set_fieldOfView(from->fieldOfView());
  to->set_aspect(from->aspect());
  to->set_orthographicSize(from->orthographicSize());
}

Vector4 PlanarWater::PlaneInCameraSpace(const engine::Camera& camera, Vector3 position, Vector3 normal, float side) const {
  const Vector3 q = position + normal * PlaneOffset;
  const Matrix4x4 w = camera.worldToCameraMatrix();
  const Vector3 qc = w.MultiplyPoint(q);
  // The normal is a direction, so it is transformed without translation. A side of -1 would turn
  // the plane to face the other way.
  const Vector3 m = w.MultiplyVector(normal).normalized() * side;
  // The last component makes points on the plane give 0.
  return {m.x, m.y, m.z, -Vector3::Dot(qc, m)};
}

// Needs a normal of length 1. For the plane (0, 1, 0, -0.07), m(1, 1) is -1 and m(1, 3) is 0.14,
// so a point at height 2 goes to -1.86: 1.93 above the plane becomes 1.93 below.
Matrix4x4 PlanarWater::BuildReflectionMatrix(Vector4 p) {
  Matrix4x4 m;
  m(0, 0) = 1.0f - 2.0f * p.x * p.x;
  m(0, 1) = -2.0f * p.x * p.y;
  m(0, 2) = -2.0f * p.x * p.z;
  m(0, 3) = -2.0f * p.x * p.w;
  m(1, 0) = -2.0f * p.y * p.x;
  m(1, 1) = 1.0f - 2.0f * p.y * p.y;
  m(1, 2) = -2.0f * p.y * p.z;
  m(1, 3) = -2.0f * p.y * p.w;
  m(2, 0) = -2.0f * p.z * p.x;
  m(2, 1) = -2.0f * p.z * p.y;
  m(2, 2) = 1.0f - 2.0f * p.z * p.z;
  m(2, 3) = -2.0f * p.z * p.w;
  m(3, 3) = 1.0f;
  return m;
}

void PlanarWater::ReleaseReflections() {
  if (ReflectionTarget) {
    engine::Object::DestroyImmediate(ReflectionTarget);
    ReflectionTarget = {};
  }
  // Destroys the whole object, since removing only the camera would leave the hidden object and
  // its skybox behind.
  for (auto& [viewer, camera] : CameraTable)
    if (camera) engine::Object::DestroyImmediate(camera->gameObject());
  CameraTable.clear();
}

void PlanarWater::Reflect(engine::TypeBuilder<PlanarWater>& type) {
  type.Field("TurnOffPixelLights", &PlanarWater::TurnOffPixelLights)
      .Field("ReflectionSize", &PlanarWater::ReflectionSize)
      .Field("PlaneOffset", &PlanarWater::PlaneOffset)
      .Field("ReflectedLayers", &PlanarWater::ReflectedLayers);
}

/*
 * Declares a water component that keeps one reflection texture and one hidden camera per viewing
 * camera. The engine's callback before drawing refreshes the reflection, and disabling the
 * component frees everything, to be made again on the next draw.
 */
#pragma once
#include <vector>

#include "engine/Camera.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/Texture.h"

// A real-time planar reflection for the water surface the object's renderer draws.
class PlanarWater : public engine::MonoBehaviour {
public:
  bool TurnOffPixelLights = false;
  // Side of the square texture in pixels.
  int ReflectionSize = 1024;
  float PlaneOffset = 0.07f;
  // Layer mask; -1 has all bits set.
  int ReflectedLayers = -1;
  // Viewing camera -> its reflection camera, in creation order.
  std::vector<std::pair<engine::Ref<engine::Camera>, engine::Ref<engine::Camera>>> CameraTable;
  engine::Ref<engine::RenderTexture> ReflectionTarget;
  // Size the texture was made with, compared with ReflectionSize to notice a change.
  int AllocatedSize = 0;

  // Shared by all instances, so one reflection never starts inside another.
  static bool IsRendering;

  void OnWillRenderObject() override { RenderReflection(); }
  void OnDisable() override { ReleaseReflections(); }

  void RenderReflection();
  void ReleaseReflections();
  engine::Ref<engine::Camera> EnsureReflectionResources(engine::Camera& viewer);
  static void CopyCameraSettings(const engine::Camera* from, engine::Camera* to);
  engine::Vector4 PlaneInCameraSpace(const engine::Camera& camera, engine::Vector3 position, engine::Vector3 normal,
                                     float side) const;
  static engine::Matrix4x4 BuildReflectionMatrix(engine::Vector4 plane);

  static void Reflect(engine::TypeBuilder<PlanarWater>& type);
};

#pragma once
// The null backend: every render is recorded in the render log (tests read it); pixels live on the CPU.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Renderer.h"

namespace engine {

struct GL {
  static bool invertCulling();
  static void set_invertCulling(bool value);
};

// One draw as a camera records it.
struct DrawRecord {
  Ref<Mesh> mesh;
  Matrix4x4 matrix = Matrix4x4::identity();
  Ref<Material> material;
  int submesh = 0;
  int layer = 0;
  int instanceCount = 1;            // DrawMeshInstanced batches
  std::vector<Matrix4x4> instances;  // their matrices
  Ref<Renderer> renderer;           // null for queued draws
  ShaderProperties block;           // snapshot of the property block at queue (or render) time
  bool invertCulling = false;
  int pixelLightCount = 0;
  bool castShadows = true, receiveShadows = true;
};

struct BlitRecord {
  Ref<Texture> source;
  Ref<RenderTexture> destination;  // null: the screen buffer
  Ref<Material> material;
  int pass = -1;
};

struct CameraRenderRecord {
  Ref<Camera> camera;
  Matrix4x4 worldToCamera, projection;
  Ref<RenderTexture> target;      // null: the screen buffer
  bool cleared = false;
  Color clearColor;
  Ref<Material> skybox;               // the sky cleared to: the camera's Skybox, else the render settings'
  std::vector<Ref<Renderer>> culled;  // renderers culled in, in creation order
  std::vector<DrawRecord> draws;
  std::vector<BlitRecord> blits;      // made while this camera rendered
};

// What the cameras rendered since the last Clear (tests clear it between steps).
// What the cameras of the last rendered frame recorded (and blits made since that frame began).
class RenderLog {
public:
  static const std::vector<CameraRenderRecord>& renders();
  static const std::vector<BlitRecord>& blits();  // every blit, inside renders or not
  static void Clear();
  static void SetEnabled(bool enabled);  // off: nothing is recorded (benchmarks)
  static bool enabled();
};

class Graphics {
public:
  // Queued for this frame only; every camera whose culling mask has the layer (or only the camera given)
  // records it. The block is copied at the call.
  static void DrawMesh(Ref<Mesh> mesh, const Matrix4x4& matrix, Ref<Material> material, int layer,
                       Ref<Camera> camera = {}, int submesh = 0, const MaterialPropertyBlock* block = nullptr,
                       bool castShadows = true, bool receiveShadows = true);
  // ArgumentError above 1023 instances or a count beyond the matrices; a material without
  // enableInstancing is refused with an error log.
  static void DrawMeshInstanced(Ref<Mesh> mesh, int submesh, Ref<Material> material,
                                std::span<const Matrix4x4> matrices, int count = -1,
                                const MaterialPropertyBlock* block = nullptr);
  // Copies src into dst (nearest sampling when sizes differ; null dst is the screen buffer), records the
  // material and pass, and leaves dst active.
  static void Blit(Ref<Texture> source, Ref<RenderTexture> dest, Ref<Material> material = {}, int pass = -1);

  static constexpr int kMaxInstances = 1023;
};

}  // namespace engine

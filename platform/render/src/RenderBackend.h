#pragma once
// What a camera render and a blit ask of the drawing backend. The null backend keeps pixels on the CPU and
// draws no triangles; the OpenGL backend draws into GPU copies of the textures.
#include <memory>
#include <span>
#include <string>

#include "engine/Graphics.h"
#include "engine/Rect.h"

namespace engine::render::detail {

struct CameraPass {
  Camera* camera = nullptr;
  RenderTexture* target = nullptr;  // the screen buffer when the camera has no target texture
  Rect viewport;                    // in target pixels
  bool clearColor = false, clearDepth = false;
  Color color;
  Matrix4x4 view, projection;
  Vector3 position;
  OpaqueSortMode sortMode = OpaqueSortMode::Default;
};

class Backend {
public:
  virtual ~Backend() = default;
  virtual std::string name() const = 0;
  virtual bool drawsPixels() const = 0;
  // Binds the target and clears it as the pass asks.
  virtual void BeginCamera(const CameraPass& pass) = 0;
  // The camera's draws, already culled, in the order they were recorded; the backend sorts them.
  virtual void DrawAll(const CameraPass& pass, std::span<const DrawRecord* const> draws) = 0;
  // src may be dst (the backend copies first).
  virtual void Blit(Texture* source, RenderTexture& dest, Material* material, int pass) = 0;
  // The pixels of a rectangle of a texture whose GPU copy is newer, row 0 first (ReadPixels of a texel).
  virtual bool ReadRegion(const Texture&, int, int, int, int, std::vector<Color>&) { return false; }
  // Drops every GPU object (an engine reset); the context stays.
  virtual void ResetResources() {}
  // Frees GPU copies of objects that no longer exist.
  virtual void EndFrame() {}
  // Waits until the GPU has finished (benchmarks).
  virtual void Finish() {}
};

Backend& ActiveBackend();
// "null" or "gl"; "auto" takes the OpenGL backend when a context can be made. Returns the chosen name.
std::string SelectBackend(const std::string& which);

std::unique_ptr<Backend> MakeNullBackend();
// Null when no OpenGL 3.3 context can be made (no EGL or no Mesa on the machine); why goes to reason.
std::unique_ptr<Backend> MakeGlBackend(std::string& reason);

}  // namespace engine::render::detail

#pragma once
#include <string>

#include "engine/Camera.h"
#include "engine/Gizmos.h"
#include "engine/Graphics.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/RenderSettings.h"
#include "engine/RenderComponents.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

namespace engine {
class Engine;
class TypeRegistry;

namespace render {
// Components (Camera, MeshFilter, MeshRenderer, SkinnedMeshRenderer, Light, SpriteRenderer, LODGroup,
// Skybox, OcclusionArea) with their serialized fields,
// the render enums, and the asset kinds .mat.json, .mesh.json, .mesh, .png, .sprite.json,
// .rendertexture.json, .shader.json.
void RegisterTypes(TypeRegistry& registry);
// Resets the module's globals, loads the shader stubs of <data>/assets/shaders and adds the rendering
// hook (P13). Call once per Engine, after constructing it. backend: "null" (records draws, keeps pixels on
// the CPU), "gl" (OpenGL 3.3 through EGL; an error line and the null backend when there is none) or "auto"
// (OpenGL when available).
void Install(Engine& engine, const std::string& backend = "null");
// The backend in use, as a description ("OpenGL 4.5 (Core Profile) Mesa ..., llvmpipe ..." or "null ...").
std::string BackendName();
bool BackendDrawsPixels();
// Waits for the GPU (benchmarks).
void FinishDrawing();
// The cameras and visibility messages of P13 (the hook calls it; a canvas update registered before it
// runs first).
void RenderFrame();
}  // namespace render
}  // namespace engine

#pragma once
// Module-wide state of the null backend; reset by render::Install and the engine's static reset.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/Graphics.h"
#include "engine/Material.h"
#include "engine/RenderSettings.h"
#include "engine/Texture.h"

namespace engine::render::detail {

struct QueuedDraw {
  DrawRecord record;
  Ref<Camera> camera;  // null: every camera whose mask has the layer
};

enum class BlendMode { Off, Alpha, Additive, Premultiplied, Multiply };
enum class CullMode { Back, Front, Off };
enum class DepthTest { LessEqual, Always, Less, Equal };

// The drawing part of a shader stub: its GLSL program and fixed-function state.
struct ProgramInfo {
  std::string program;               // stem of assets/shaders/<program>.glsl; empty: the stub has none
  std::vector<std::string> defines;  // added to every variant
  int queue = 2000;
  BlendMode blend = BlendMode::Off;
  CullMode cull = CullMode::Back;
  DepthTest ztest = DepthTest::LessEqual;
  bool zwrite = true;
  ShaderProperties globalDefaults;  // values of global properties the program reads while no one set them
};

struct TemporaryTexture {
  Ref<RenderTexture> texture;
  bool inUse = false;
};

struct State {
  Ref<RenderTexture> active;
  Ref<RenderTexture> screen;
  std::vector<TemporaryTexture> temporaries;
  ShaderProperties globals;
  std::vector<std::string> globalKeywords;
  std::map<std::string, Ref<Shader>, std::less<>> shaders;
  std::map<std::string, ProgramInfo, std::less<>> programs;  // by shader name
  std::filesystem::path shaderDir;
  // The first queuedCount entries are this frame's; the rest keep their buffers for the next frames.
  std::vector<QueuedDraw> queued;
  std::size_t queuedCount = 0;
  std::vector<CameraRenderRecord> renders;
  std::vector<BlitRecord> blits;
  bool logEnabled = true;
  Ref<Camera> current;
  int currentRecord = -1;  // index in renders of the innermost render being recorded
  std::vector<Ref<Renderer>> visibleThisFrame;
  std::int64_t renderFrame = 0;
  std::vector<Ref<Renderer>> visibleLastFrame;
  // Reused buffers of the rendering phase; one culled list per nesting level of Camera.Render calls.
  std::vector<Camera*> cameras;
  // Deques: a nested render grows them while an outer level holds a reference to its own entry.
  std::deque<std::vector<Renderer*>> culledByDepth;
  std::deque<std::vector<DrawRecord>> drawsByDepth;
  std::deque<std::vector<const DrawRecord*>> drawListByDepth;
  int renderDepth = 0;
  std::vector<Ref<Renderer>> visibilityCandidates, nowVisible;
  bool invertCulling = false;
  Ref<Texture2D> white, black;
};

State& S();
void ResetState();
// A fresh entry at the end of this frame's queue, reusing the buffers of an earlier frame's.
QueuedDraw& NextQueued();
void CamerasInDepthOrder(std::vector<Camera*>& out);

// Ids live for the process (stable per name), so they are not part of the reset state.
const std::string& NameOfId(int id);

}  // namespace engine::render::detail

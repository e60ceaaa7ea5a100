// OpenGL 3.3 core through EGL without a window (Mesa's surfaceless platform, or a 1 x 1 pbuffer), loaded
// through libepoxy. Textures, meshes and programs get GPU copies on first use; render textures are drawn on
// the GPU and read back when the CPU side asks for their pixels.
#include <dlfcn.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

#include "RenderBackend.h"
#include "RenderState.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RenderSettings.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace engine::render::detail {

namespace {

// Vertex layout shared by every program: position, normal, uv, colour, uv2; instance matrices after them.
constexpr GLuint kPosition = 0, kNormal = 1, kUv = 2, kColor = 3, kUv2 = 4, kInstance = 5;
// 3 + 3 + 2 + 4 + 2 floats for the five attributes above. SetVertexLayout, MeshOf and the quad in
// the constructor write this layout by hand, so a change has to reach all three as well as the
// attribute list in kPrelude.
constexpr int kFloatsPerVertex = 14;

// Materials without a shader draw with this: the main texture times the colour times the vertex colour.
constexpr const char* kFallbackSource = R"(
#ifdef VERTEX
out vec2 v_Uv; out vec4 v_Color;
void main() {
  gl_Position = sb_MatrixVP * (SB_OBJECT_TO_WORLD * vec4(a_Position, 1.0));
  v_Uv = a_Uv; v_Color = a_Color;
}
#else
in vec2 v_Uv; in vec4 v_Color; out vec4 o_Color;
uniform sampler2D u_MainTex; uniform vec4 u_Color;
void main() { o_Color = texture(u_MainTex, v_Uv) * u_Color * v_Color; }
#endif
)";

// Graphics.Blit without a material: the engine's nearest copy, pixel for pixel when the sizes agree.
constexpr const char* kCopySource = R"(
#ifdef VERTEX
void main() { gl_Position = vec4(a_Position.xy, 0.0, 1.0); }
#else
uniform sampler2D u_MainTex; uniform vec4 sb_TargetSize; out vec4 o_Color;
void main() {
  ivec2 src = textureSize(u_MainTex, 0);
  ivec2 dst = ivec2(sb_TargetSize.xy);
  ivec2 p = ivec2(gl_FragCoord.xy);
  ivec2 s = ivec2((p * 2 + 1) * src / (2 * dst));
  if (src.x == dst.x) s.x = p.x;
  if (src.y == dst.y) s.y = p.y;
  o_Color = texelFetch(u_MainTex, clamp(s, ivec2(0), src - 1), 0);
}
#endif
)";

// Build puts this in front of both stages. The locations must match the constants kPosition to
// kInstance; the instance matrix, being a mat4, takes locations 5 to 8. Uniforms that a program
// does not use are dropped by the linker and cost nothing later. sb_TargetSize is not declared
// here, so a shader that wants it declares it itself, as kCopySource does.
constexpr const char* kPrelude = R"(
#ifdef VERTEX
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_Uv;
layout(location = 3) in vec4 a_Color;
layout(location = 4) in vec2 a_Uv2;
#ifdef SB_INSTANCING
layout(location = 5) in mat4 a_InstanceMatrix;
#define SB_OBJECT_TO_WORLD a_InstanceMatrix
#else
uniform mat4 sb_ObjectToWorld;
#define SB_OBJECT_TO_WORLD sb_ObjectToWorld
#endif
#endif
uniform mat4 sb_MatrixV;
uniform mat4 sb_MatrixP;
uniform mat4 sb_MatrixVP;
uniform vec3 sb_CameraPosition;
uniform vec4 sb_Time;
uniform vec4 sb_FogColor;
uniform vec4 sb_FogParams;
uniform vec4 sb_AmbientColor;
uniform vec4 sb_LightDirection;
uniform vec4 sb_LightColor;
uniform vec4 sb_ScreenParams;
)";

enum class Builtin { ObjectToWorld, MatrixV, MatrixP, MatrixVP, CameraPosition, Time, FogColor, FogParams,
                     AmbientColor, LightDirection, LightColor, ScreenParams, TargetSize };

// Build looks a name up here once, after linking, so that SetUniforms can switch on the enum
// without comparing strings for each draw. A new built-in needs an enumerator, an entry here and a
// case in SetUniforms.
const std::pair<const char*, Builtin> kBuiltins[] = {
    {"sb_ObjectToWorld", Builtin::ObjectToWorld}, {"sb_MatrixV", Builtin::MatrixV},
    {"sb_MatrixP", Builtin::MatrixP},             {"sb_MatrixVP", Builtin::MatrixVP},
    {"sb_CameraPosition", Builtin::CameraPosition}, {"sb_Time", Builtin::Time},
    {"sb_FogColor", Builtin::FogColor},           {"sb_FogParams", Builtin::FogParams},
    {"sb_AmbientColor", Builtin::AmbientColor},   {"sb_LightDirection", Builtin::LightDirection},
    {"sb_LightColor", Builtin::LightColor},       {"sb_ScreenParams", Builtin::ScreenParams},
    {"sb_TargetSize", Builtin::TargetSize}};

enum class Suffix { None, ST, TexelSize };

// One active uniform, worked out once after linking. Either builtin is set, or property names the
// value that SetUniforms resolves for each draw.
struct Uniform {
  GLint location = -1;
  GLenum type = 0;
  int property = -1;     // for u_ uniforms
  Suffix suffix = Suffix::None;
  int textureProperty = -1;  // the texture a _ST or _TexelSize uniform belongs to
  GLint unit = -1;       // samplers
  std::optional<Builtin> builtin;
};

// An entry with ok false is kept as well: it remembers that this variant failed, so ProgramFor
// does not read and compile it again for each draw.
struct Program {
  GLuint id = 0;
  bool ok = false;
  std::vector<Uniform> uniforms;
};

// The GPU side of one texture. fbo exists for render textures and for what has been drawn into; a
// plain texture has only tex. ref tells EndFrame whether the engine's texture still exists.
struct GlTexture {
  Ref<Texture> ref;
  GLuint tex = 0, fbo = 0, depth = 0;
  int width = 0, height = 0;
  bool isFloat = false, hasDepth = false;
  // Revisions count up from 0, so this start value differs from them and forces the first upload.
  std::uint64_t revision = ~std::uint64_t{0};
  // -1 is no GL filter or wrap value, so the first BindTexture sets both. That matters because
  // GL's default minifying filter expects mipmaps, and only level 0 is filled here.
  GLint filter = -1, wrap = -1;
};

// The submeshes share one index buffer; each is a range within it.
struct GlMesh {
  Ref<Mesh> ref;
  GLuint vao = 0, vbo = 0, ibo = 0;
  std::vector<std::pair<std::size_t, GLsizei>> submeshes;  // byte offset, index count
  std::uint64_t revision = ~std::uint64_t{0};
};

// Slot 2 with generation 3 gives 0x200000003. The same slot with another generation is another
// key, so it does not find the GPU copy made for its predecessor.
std::uint64_t Key(std::uint32_t slot, std::uint32_t generation) {
  return (static_cast<std::uint64_t>(slot) << 32) | generation;
}

// Values that stay the same for all draws of one DrawAll or Blit, gathered once by Constants.
struct FrameConstants {
  Vector4 time, fogColor, fogParams, ambient, lightDirection, lightColor;
};

// One draw of a camera with its sort keys.
struct Item {
  // Points at the caller's record, so it is usable only during the DrawAll call that filled it,
  // although the vector itself is kept for reuse.
  const DrawRecord* d;
  int queue;
  int order;
  // Squared, which sorts the same way and saves the root.
  float distance;
  // The position in the submitted list, the last tie-breaker for opaque draws.
  std::size_t index;
};

// Draws with OpenGL into framebuffers attached to render textures. BeginCamera, DrawAll and Blit
// share one path: Target creates or refreshes the GPU copy, Bind selects it, the draws follow, and
// DrewInto marks the copy as newer than the CPU pixels. The next CPU access then comes back
// through ReadBack. boundFbo_ and currentProgram_ mirror GL's bindings, so code that binds a
// framebuffer or program directly must update them or mark them unknown.
class GlBackend final : public Backend {
public:
  // Makes GL calls straight away, so the context must already be current; MakeGlBackend sees to
  // that.
  GlBackend(EGLDisplay display, EGLContext context, std::string description)
      : display_(display), context_(context), description_(std::move(description)) {
    glGenVertexArrays(1, &emptyVao_);
    glGenBuffers(1, &instanceVbo_);
    // Four vertices in the 14-float layout. The positions are already clip-space corners, and uv
    // and uv2 run from 0 to 1 across the target, so DrawQuad covers it with identity matrices.
    const float quad[] = {-1, -1, 0, 0, 0, 1, 0, 0, 1, 1, 1, 1, 0, 0, 1, -1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 1, 0,
                          1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, -1, 1, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1};
    const GLuint indices[] = {0, 1, 2, 0, 2, 3};
    glGenVertexArrays(1, &quadVao_);
    glGenBuffers(1, &quadVbo_);
    glGenBuffers(1, &quadIbo_);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);
    SetVertexLayout();
    glBindVertexArray(0);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // One level only: with GL's default mipmap filter this texture would be incomplete and would
    // not sample as white.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Pixel rows are exchanged without padding, as the width * height vectors in Upload and
    // Download hold them.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    Texture::SetGpuReader(&GlBackend::ReadBack);
    // The reader is a plain function pointer without a context argument, so ReadBack finds the
    // backend through this static. It holds one backend at a time.
    instance_ = this;
  }

  ~GlBackend() override {
    // Comes first because deleting GL objects needs the context to be current. The quad, the
    // instance buffer and the white texture are not in the maps and go with the context.
    ResetResources();
    Texture::SetGpuReader(nullptr);
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
    eglTerminate(display_);
    instance_ = nullptr;
  }

  std::string name() const override { return description_; }
  bool drawsPixels() const override { return true; }

  // Forgets the GPU copies and the programs, failed ones included. Later draws therefore read the
  // shader files again, and an error that was already logged can be logged once more.
  void ResetResources() override {
    for (auto& [k, t] : textures_) DeleteTexture(t);
    textures_.clear();
    for (auto& [k, m] : meshes_) DeleteMesh(m);
    meshes_.clear();
    for (auto& [k, p] : programs_) if (p.id) glDeleteProgram(p.id);
    programs_.clear();
    reported_.clear();
    boundFbo_ = ~GLuint{0};
  }

  void EndFrame() override {
    for (auto it = textures_.begin(); it != textures_.end();) {
      // The reference is empty once the engine's texture is gone. erase returns the next entry, so
      // the iterator is advanced by hand only for entries that stay.
      if (it->second.ref) { ++it; continue; }
      DeleteTexture(it->second);
      it = textures_.erase(it);
    }
    for (auto it = meshes_.begin(); it != meshes_.end();) {
      if (it->second.ref) { ++it; continue; }
      DeleteMesh(it->second);
      it = meshes_.erase(it);
    }
  }

  void Finish() override { glFinish(); }

  void BeginCamera(const CameraPass& pass) override {
    GlTexture& t = Target(*pass.target);
    Bind(t);
    SetViewport(pass.viewport, t);
    if (pass.clearColor || pass.clearDepth) {
      // glClear ignores the viewport but obeys the scissor box, which SetViewport has set to the
      // same area. This way a camera covering half the target clears only its half.
      glEnable(GL_SCISSOR_TEST);
      // glClear also obeys the write masks. A previous draw with zwrite off leaves the depth mask
      // false, and the depth clear would then do nothing.
      glDepthMask(GL_TRUE);
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      GLbitfield bits = 0;
      if (pass.clearColor) {
        glClearColor(pass.color.r, pass.color.g, pass.color.b, pass.color.a);
        bits |= GL_COLOR_BUFFER_BIT;
      }
      if (pass.clearDepth && t.hasDepth) {
        glClearDepth(1.0);
        bits |= GL_DEPTH_BUFFER_BIT;
      }
      if (bits) glClear(bits);
      glDisable(GL_SCISSOR_TEST);
    }
    // Marked even when nothing was cleared. That holds, because Target has already brought the GPU
    // copy up to date with the CPU pixels.
    DrewInto(t, *pass.target);
  }

  // Collects the drawable records with their sort keys, sorts them, then draws each one with each
  // pass of its material.
  void DrawAll(const CameraPass& pass, std::span<const DrawRecord* const> draws) override {
    if (draws.empty()) return;
    GlTexture& target = Target(*pass.target);
    Bind(target);
    SetViewport(pass.viewport, target);
    FrameConstants fc = Constants();
    std::vector<Item>& items = items_;
    items.clear();
    for (std::size_t i = 0; i < draws.size(); ++i) {
      const DrawRecord* d = draws[i];
      if (!d->mesh || d->mesh->vertexCount() == 0) continue;
      if (d->renderer && d->renderer->shadowCastingMode() == ShadowCastingMode::ShadowsOnly) continue;
      // The translation of the object's matrix stands for its position, so the sort goes by the
      // object's origin and not by its bounds.
      const Vector3 p(d->matrix.m03, d->matrix.m13, d->matrix.m23);
      // A draw without a material counts as opaque, below the 2500 limit used in the sort.
      const int queue = d->material ? d->material->renderQueue() : 2000;
      const int order = d->renderer ? d->renderer->sortingOrder() : 0;
      items.push_back({d, queue, order, (p - pass.position).sqrMagnitude(), i});
    }
    const bool distanceSort = pass.sortMode != OpaqueSortMode::NoDistanceSort;
    // Queues up to 2500 are opaque and come first, by queue and then near to far, so that the
    // depth test can reject hidden pixels early. Higher queues blend and come after, by sorting
    // order, queue, then far to near. Queue 3000 at squared distance 4, queue 2000 at 9 and queue
    // 3000 at 16 are drawn as 2000, 3000 at 16, 3000 at 4.
    std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
      const bool at = a.queue > 2500, bt = b.queue > 2500;
      if (at != bt) return bt;
      if (at) {
        if (a.order != b.order) return a.order < b.order;
        if (a.queue != b.queue) return a.queue < b.queue;
        // Equal distances compare as equal here, and the stable sort then keeps them in submission
        // order.
        return a.distance > b.distance;
      }
      if (a.queue != b.queue) return a.queue < b.queue;
      if (distanceSort && a.distance != b.distance) return a.distance < b.distance;
      return a.index < b.index;
    });
    const Matrix4x4 vp = pass.projection * pass.view;
    for (const Item& item : items) {
      const DrawRecord& d = *item.d;
      const Material* material = d.material.get();
      const int passes = material ? material->passCount() : 1;
      for (int p = 0; p < passes; ++p) {
        // The instancing test must stay the same as the one in DrawOne: the variant decides
        // whether the shader reads its matrix from the attributes or from the uniform.
        Program* program = ProgramFor(material, p, d.instanceCount > 1 || !d.instances.empty());
        // A pass without a working program also ends the passes after it for this draw.
        if (!program) break;
        DrawOne(d, material, *program, pass, vp, fc, target);
      }
    }
    DrewInto(target, *pass.target);
  }

  // Draws the source over the whole destination, with the built-in copy or with the material's
  // passes. A null source draws nothing without a material; with one, the main texture is then
  // looked up like the material's other properties.
  void Blit(Texture* source, RenderTexture& dest, Material* material, int pass) override {
    Texture* src = source;
    Ref<RenderTexture> copy;
    if (src == &dest) {
      // Reading and writing one texture: go through a copy.
      copy = RenderTexture::GetTemporary(dest.width(), dest.height(), 0, dest.format());
      CopyTexture(dest, *copy);
      src = copy.get();
    }
    GlTexture& target = Target(dest);
    Bind(target);
    glViewport(0, 0, target.width, target.height);
    const FrameConstants fc = Constants();
    if (!material) {
      Program* program = CopyProgram();
      if (program && src) DrawQuad(*program, nullptr, src, target, fc, nullptr);
    } else {
      // A negative pass means all of them: with three passes, p runs from 0 to 2. Each pass reads
      // the same source, not the result of the pass before.
      const int first = pass < 0 ? 0 : pass, last = pass < 0 ? material->passCount() - 1 : pass;
      for (int p = first; p <= last; ++p) {
        Program* program = ProgramFor(material, p, false);
        if (!program) break;
        DrawQuad(*program, material, src, target, fc, &ProgramInfoOf(material));
      }
    }
    DrewInto(target, dest);
    if (copy) RenderTexture::ReleaseTemporary(copy);
  }

  // Reads straight from the GPU copy and leaves the CPU pixels as they are. False means that there
  // is no framebuffer for this texture, so out was not touched. Row 0 is the bottom row in GL as
  // well as in Texture, so no flip is needed.
  bool ReadRegion(const Texture& texture, int x, int y, int w, int h, std::vector<Color>& out) override {
    auto it = textures_.find(Key(texture.engineSlot(), texture.engineGeneration()));
    if (it == textures_.end() || !it->second.fbo) return false;
    out.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), Color());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, it->second.fbo);
    glReadPixels(x, y, w, h, GL_RGBA, GL_FLOAT, out.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // The read binding was changed behind BindFbo's back. Marking the state unknown makes the next
    // BindFbo really bind.
    boundFbo_ = ~GLuint{0};
    return true;
  }

private:
  static void ReadBack(const Texture& texture) {
    if (!instance_) return;
    instance_->Download(texture);
  }

  // Copies the whole GPU image into the texture's CPU store. The pixels are read in the type the
  // texture stores, so that StoreGpuPixels gets the overload for the store in use. A texture
  // without a framebuffer is left alone.
  void Download(const Texture& texture) {
    auto it = textures_.find(Key(texture.engineSlot(), texture.engineGeneration()));
    if (it == textures_.end() || !it->second.fbo) return;
    const GlTexture& t = it->second;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.fbo);
    const std::size_t n = static_cast<std::size_t>(t.width) * static_cast<std::size_t>(t.height);
    if (texture.isFloatStorage()) {
      std::vector<Color> pixels(n);
      glReadPixels(0, 0, t.width, t.height, GL_RGBA, GL_FLOAT, pixels.data());
      texture.StoreGpuPixels(pixels);
    } else {
      std::vector<Color32> pixels(n);
      glReadPixels(0, 0, t.width, t.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
      texture.StoreGpuPixels(pixels);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    boundFbo_ = ~GLuint{0};
  }

  // Describes the vertex format to the vertex array that is bound. GL ties each attribute to the
  // GL_ARRAY_BUFFER bound at this moment, so both must be bound before the call.
  static void SetVertexLayout() {
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    auto attribute = [&](GLuint index, GLint size, int offset) {
      glEnableVertexAttribArray(index);
      // Offsets are given in floats and turned into bytes: uv starts at float 6, so at byte 24 of
      // a 56 byte vertex.
      glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset) * sizeof(float)));
    };
    attribute(kPosition, 3, 0);
    attribute(kNormal, 3, 3);
    attribute(kUv, 2, 6);
    attribute(kColor, 4, 8);
    attribute(kUv2, 2, 12);
  }

  void DeleteTexture(GlTexture& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    if (t.tex) glDeleteTextures(1, &t.tex);
    t = GlTexture{};
    // Deleting the bound framebuffer makes GL fall back to framebuffer 0, so the remembered
    // binding can no longer be relied on.
    boundFbo_ = ~GLuint{0};
  }

  void DeleteMesh(GlMesh& m) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ibo) glDeleteBuffers(1, &m.ibo);
    m = GlMesh{};
  }

  // The GPU copy of a texture, created or refreshed from the CPU pixels when they changed.
  GlTexture& Upload(const Texture& texture, bool asTarget) {
    // Uploading a source must not change the target being drawn.
    struct RestoreFbo {
      GlBackend& b;
      GLuint previous;
      ~RestoreFbo() {
        // Runs on return, after a framebuffer was perhaps created or cleared below. When the
        // binding did not change, BindFbo does nothing. The all-ones value stands for no wish to
        // restore, or for a binding that was unknown anyway.
        if (previous != ~GLuint{0}) b.BindFbo(previous);
      }
    } restore{*this, asTarget ? ~GLuint{0} : boundFbo_};
    // References into an unordered_map survive later insertions. DrawAll depends on this: it holds
    // its target while BindTexture adds further textures to the same map.
    GlTexture& t = textures_[Key(texture.engineSlot(), texture.engineGeneration())];
    const auto* rt = dynamic_cast<const RenderTexture*>(&texture);
    const bool wantDepth = rt && rt->depth() > 0;
    const bool isFloat = texture.isFloatStorage();
    // The GL objects are made anew when the size or storage type changed, when a texture is drawn
    // into for the first time, or when a render texture gained or lost its depth buffer.
    if (!t.tex || t.width != texture.width() || t.height != texture.height() || t.isFloat != isFloat ||
        (asTarget && !t.fbo) || (t.fbo && wantDepth != t.hasDepth)) {
      // A render texture gets its framebuffer even when first used as a source, which lets a
      // pending fill run as a GPU clear. A texture that had one before keeps having one.
      const bool makeFbo = asTarget || t.fbo != 0 || rt != nullptr;
      DeleteTexture(t);
      t.ref = Ref<Texture>(const_cast<Texture*>(&texture));
      t.width = texture.width();
      t.height = texture.height();
      t.isFloat = isFloat;
      glGenTextures(1, &t.tex);
      glBindTexture(GL_TEXTURE_2D, t.tex);
      // Only reserves the storage. The revision reset below makes the next block fill it.
      glTexImage2D(GL_TEXTURE_2D, 0, isFloat ? GL_RGBA32F : GL_RGBA8, t.width, t.height, 0, GL_RGBA,
                   isFloat ? GL_FLOAT : GL_UNSIGNED_BYTE, nullptr);
      if (makeFbo) {
        glGenFramebuffers(1, &t.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.tex, 0);
        if (wantDepth) {
          glGenRenderbuffers(1, &t.depth);
          glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
          glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, t.width, t.height);
          glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
          t.hasDepth = true;
        }
        // Creating the framebuffer has bound it, so the remembered binding has to follow.
        boundFbo_ = t.fbo;
      }
      t.revision = ~std::uint64_t{0};
    }
    // When the GPU copy is newer, the CPU pixels are out of date, and uploading them would wipe
    // out what was drawn.
    if (t.revision != texture.pixelRevision() && !texture.gpuCopyNewer()) {
      // A pending fill becomes a clear, so no pixels have to be written on the CPU and sent over.
      // Scissor and colour mask are reset first because either would limit the clear.
      if (texture.fillPending() && t.fbo) {
        const Color c = texture.pendingFillColor();
        BindFbo(t.fbo);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(c.r, c.g, c.b, c.a);
        glClear(GL_COLOR_BUFFER_BIT);
      } else if (texture.hasPixels()) {
        glBindTexture(GL_TEXTURE_2D, t.tex);
        if (isFloat) {
          // Texture hands out only its 8-bit store as a whole, so float pixels are gathered one at
          // a time.
          std::vector<Color> pixels(static_cast<std::size_t>(t.width) * static_cast<std::size_t>(t.height));
          for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x) pixels[static_cast<std::size_t>(y * t.width + x)] = texture.RawPixel(x, y);
          glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.width, t.height, GL_RGBA, GL_FLOAT, pixels.data());
        } else {
          glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.width, t.height, GL_RGBA, GL_UNSIGNED_BYTE,
                          texture.rawBytes().data());
        }
      }
      t.revision = texture.pixelRevision();
    }
    return t;
  }

  GlTexture& Target(RenderTexture& rt) {
    // Must come before Upload: a released texture has no pixel store, and its contents have to be
    // defined before something is drawn over them.
    rt.EnsureCreated();
    return Upload(rt, true);
  }

  // The GPU copy now holds the newest pixels.
  static void DrewInto(GlTexture& t, const Texture& texture) {
    // With equal revisions the next Upload sends nothing. If CPU code writes to the texture later,
    // the revision grows and the pixels are uploaded again.
    t.revision = texture.pixelRevision();
    texture.MarkGpuCopyNewer();
  }

  void BindFbo(GLuint fbo) {
    // Skips binds that change nothing. boundFbo_ is all ones when the binding is unknown; that
    // matches no framebuffer in use, so the bind is then carried out.
    if (boundFbo_ == fbo) return;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    boundFbo_ = fbo;
  }

  void Bind(GlTexture& t) { BindFbo(t.fbo); }

  static void SetViewport(Rect r, const GlTexture& t) {
    const int x = static_cast<int>(std::lround(r.x)), y = static_cast<int>(std::lround(r.y));
    // Rounded and kept at 1 pixel or more, as in Camera::pixelWidth.
    const int w = std::max(1, static_cast<int>(std::lround(r.width))), h = std::max(1, static_cast<int>(std::lround(r.height)));
    glViewport(x, y, w, h);
    // Sets the box only; it takes effect while BeginCamera has the scissor test on.
    glScissor(std::max(0, x), std::max(0, y), std::min(w, t.width), std::min(h, t.height));
  }

  void CopyTexture(RenderTexture& from, RenderTexture& to) {
    // Both copies are prepared before the two bindings are set, because Upload may itself bind a
    // framebuffer.
    GlTexture& a = Target(from);
    GlTexture& b = Target(to);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, a.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, b.fbo);
    glBlitFramebuffer(0, 0, a.width, a.height, 0, 0, b.width, b.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    boundFbo_ = ~GLuint{0};
    DrewInto(b, to);
  }

  // Returns the GPU copy of a mesh and rebuilds its buffers when the revision changed. The vertex
  // array is set up once and remembers its buffers and layout, so a later change replaces only the
  // contents.
  GlMesh& MeshOf(const Mesh& mesh) {
    GlMesh& m = meshes_[Key(mesh.engineSlot(), mesh.engineGeneration())];
    if (m.revision == mesh.revision() && m.vao) return m;
    if (!m.vao) {
      glGenVertexArrays(1, &m.vao);
      glGenBuffers(1, &m.vbo);
      glGenBuffers(1, &m.ibo);
      glBindVertexArray(m.vao);
      glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
      // The index buffer binding is stored in the vertex array. It has to be bound while vao is,
      // and draws then need only the vertex array.
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
      SetVertexLayout();
      glBindVertexArray(0);
    }
    m.ref = Ref<Mesh>(const_cast<Mesh*>(&mesh));
    const auto& v = mesh.vertexData();
    const auto& n = mesh.normalData();
    const auto& uv = mesh.uvData();
    const auto& uv2 = mesh.uv2Data();
    const auto& c = mesh.colorData();
    std::vector<float>& data = scratch_;
    // The buffer is reused between meshes, so it is zeroed here. Vertices without uv or uv2 keep
    // the value 0.
    data.assign(v.size() * kFloatsPerVertex, 0.0f);
    for (std::size_t i = 0; i < v.size(); ++i) {
      float* f = data.data() + i * kFloatsPerVertex;
      f[0] = v[i].x, f[1] = v[i].y, f[2] = v[i].z;
      // Meshes may have fewer normals or colours than vertices. The gaps get an upward normal and
      // white, which leaves a shader's colour product unchanged.
      const Vector3 normal = i < n.size() ? n[i] : Vector3(0.0f, 1.0f, 0.0f);
      f[3] = normal.x, f[4] = normal.y, f[5] = normal.z;
      if (i < uv.size()) f[6] = uv[i].x, f[7] = uv[i].y;
      const Color col = i < c.size() ? c[i] : Color::white();
      f[8] = col.r, f[9] = col.g, f[10] = col.b, f[11] = col.a;
      if (i < uv2.size()) f[12] = uv2[i].x, f[13] = uv2[i].y;
    }
    std::vector<GLuint> indices;
    m.submeshes.clear();
    for (const auto& sub : mesh.submeshData()) {
      // The offset is in bytes, as glDrawElements expects it. Submeshes of 6 and 3 indices start
      // at 0 and 24, and a third would start at 36.
      m.submeshes.emplace_back(indices.size() * sizeof(GLuint), static_cast<GLsizei>(sub.size()));
      indices.insert(indices.end(), sub.begin(), sub.end());
    }
    // Binding the vertex array also selects its index buffer for the second upload.
    // GL_ARRAY_BUFFER is not part of that state and is bound on its own.
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 mesh.isDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    m.revision = mesh.revision();
    return m;
  }

  // Yields default settings for a null material, a material without a shader and an unknown shader
  // name, so callers need no check. Otherwise the reference points into the shared table and must
  // not outlive a change of it.
  const ProgramInfo& ProgramInfoOf(const Material* material) {
    static const ProgramInfo fallback;
    if (!material || !material->shader()) return fallback;
    const auto& programs = S().programs;
    const auto it = programs.find(material->shader()->name());
    return it == programs.end() ? fallback : it->second;
  }

  void ReportOnce(const std::string& key, const std::string& message) {
    // Keyed by the problem, so a broken shader logs once and not for each draw.
    if (reported_.insert(key).second) Debug::LogError(message);
  }

  // Reads a GLSL file and replaces its #include lines by the files they name. An include must be
  // quoted and lie in the same directory, as a name with a slash is refused. One bad or missing
  // include makes the whole read fail, so no half-assembled source reaches the compiler.
  std::optional<std::string> ReadSource(const std::filesystem::path& file, std::set<std::string>& seen, int depth) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    std::ostringstream out;
    std::string line;
    while (std::getline(in, line)) {
      const auto start = line.find_first_not_of(" \t");
      if (start != std::string::npos && line.compare(start, 8, "#include") == 0) {
        const auto q0 = line.find('"'), q1 = line.rfind('"');
        const std::string name = q0 != std::string::npos && q1 > q0 ? line.substr(q0 + 1, q1 - q0 - 1) : "";
        if (name.empty() || name.find('/') != std::string::npos || depth > 4) return std::nullopt;
        // A name is pasted in only the first time it is met. This avoids double definitions and
        // also ends files that include each other.
        if (seen.insert(name).second) {
          auto inner = ReadSource(file.parent_path() / name, seen, depth + 1);
          if (!inner) return std::nullopt;
          out << *inner << "\n";
        }
        continue;
      }
      out << line << "\n";
    }
    return out.str();
  }

  // Finds or builds the program for one combination of shader, pass, instancing and keywords. Null
  // means that the draw is to be skipped.
  Program* ProgramFor(const Material* material, int pass, bool instanced) {
    std::string shaderName = material && material->shader() ? material->shader()->name() : std::string();
    std::vector<std::string> keywords;
    if (material) keywords = material->shaderKeywords();
    for (const std::string& k : S().globalKeywords) keywords.push_back(k);
    // Sorted and without duplicates, so the same set of keywords gives the same key whatever its
    // order. Shader Foo, pass 0, with keywords B and A becomes "Foo|0||A B ".
    std::sort(keywords.begin(), keywords.end());
    keywords.erase(std::unique(keywords.begin(), keywords.end()), keywords.end());
    std::string key = shaderName + "|" + std::to_string(pass) + (instanced ? "|i|" : "||");
    for (const auto& k : keywords) key += k + " ";
    const auto found = programs_.find(key);
    if (found != programs_.end()) return found->second.ok ? &found->second : nullptr;
    // The entry is created before the source is looked up, so the early returns below leave a
    // failed entry behind and the files are not read again.
    Program& program = programs_[key];
    std::string body;
    std::vector<std::string> defines;
    if (shaderName.empty()) {
      body = kFallbackSource;
    } else {
      const auto& infos = S().programs;
      const auto it = infos.find(shaderName);
      if (it == infos.end() || it->second.program.empty()) {
        ReportOnce("none:" + shaderName, "Shader '" + shaderName + "' has no GLSL program (its stub in " +
                                             S().shaderDir.string() + " names none); its draws are skipped");
        return nullptr;
      }
      const std::filesystem::path file = S().shaderDir / (it->second.program + ".glsl");
      std::set<std::string> seen;
      auto source = ReadSource(file, seen, 0);
      if (!source) {
        ReportOnce("file:" + shaderName, "Shader '" + shaderName + "': the GLSL program " + file.string() +
                                             " is missing or includes a missing file; its draws are skipped");
        return nullptr;
      }
      body = *source;
      defines = it->second.defines;
    }
    // The shader's own defines come first, then the keywords, then the instancing switch that
    // kPrelude tests.
    defines.insert(defines.end(), keywords.begin(), keywords.end());
    if (instanced) defines.push_back("SB_INSTANCING");
    const std::string label = shaderName.empty() ? std::string("(no shader)") : "Shader '" + shaderName + "'";
    Build(program, body, defines, pass, label + " pass " + std::to_string(pass));
    return program.ok ? &program : nullptr;
  }

  Program* CopyProgram() {
    // This key holds one bar and those of ProgramFor at least three, so the two cannot collide.
    Program& program = programs_["|copy"];
    if (!program.id && !program.ok) Build(program, kCopySource, {}, 0, "the blit copy");
    return program.ok ? &program : nullptr;
  }

  // Accepts letters, digits and underscores. Keywords are pasted into the source as #define lines,
  // where a space or line break would change the meaning of the line; Build leaves out names that
  // do not pass.
  static bool ValidDefine(const std::string& d) {
    return !d.empty() && std::all_of(d.begin(), d.end(), [](char c) {
      return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
  }

  GLuint Compile(GLenum stage, const std::string& header, const std::string& body, const std::string& label,
                 const char* stageName) {
    // Restarts the line count, so the numbers in a compiler message refer to the shader body and
    // not to the header in front of it.
    const std::string source = header + "#line 1\n" + body;
    const char* text = source.c_str();
    GLuint s = glCreateShader(stage);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[2048] = {};
      glGetShaderInfoLog(s, sizeof(log), nullptr, log);
      ReportOnce("compile:" + label + stageName, label + ": the " + stageName + " stage does not compile: " + log);
      glDeleteShader(s);
      return 0;
    }
    return s;
  }

  // Compiles one source text twice, once with VERTEX and once with FRAGMENT defined, links the
  // stages and lists the uniforms that SetUniforms must fill. On failure ok stays false.
  void Build(Program& program, const std::string& body, const std::vector<std::string>& defines, int pass,
             const std::string& label) {
    // GLSL allows only comments and white space before #version, so the header has to start with
    // it.
    std::string header = "#version 330 core\n";
    for (const auto& d : defines)
      if (ValidDefine(d)) header += "#define " + d + " 1\n";
    header += "#define PASS " + std::to_string(pass) + "\n";
    const std::string vs = header + "#define VERTEX 1\n" + kPrelude;
    const std::string fs = header + "#define FRAGMENT 1\n" + kPrelude;
    GLuint v = Compile(GL_VERTEX_SHADER, vs, body, label, "vertex");
    // Not tried after a failed vertex stage, so only that error is reported.
    GLuint f = v ? Compile(GL_FRAGMENT_SHADER, fs, body, label, "fragment") : 0;
    if (!v || !f) {
      if (v) glDeleteShader(v);
      program.ok = false;
      program.id = 0;
      return;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // The linked program no longer needs them; GL frees each one once it is detached or the
    // program is deleted.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
      char log[2048] = {};
      glGetProgramInfoLog(p, sizeof(log), nullptr, log);
      ReportOnce("link:" + label, label + ": the program does not link: " + log);
      glDeleteProgram(p);
      program.ok = false;
      return;
    }
    program.id = p;
    program.ok = true;
    GLint count = 0;
    glGetProgramiv(p, GL_ACTIVE_UNIFORMS, &count);
    // glUniform1i below writes to the program in use, so this one must be made current first.
    glUseProgram(p);
    GLint unit = 0;
    for (GLint i = 0; i < count; ++i) {
      char name[256] = {};
      GLint size = 0;
      GLenum type = 0;
      glGetActiveUniform(p, static_cast<GLuint>(i), sizeof(name), nullptr, &size, &type, name);
      Uniform u;
      u.location = glGetUniformLocation(p, name);
      u.type = type;
      std::string n = name;
      // Members of uniform blocks have no location and cannot be set one by one.
      if (u.location < 0) continue;
      if (n.rfind("sb_", 0) == 0) {
        for (const auto& [text, b] : kBuiltins)
          if (n == text) u.builtin = b;
        // An unknown sb_ name is left out and keeps GL's initial value of zero.
        if (!u.builtin) continue;
      } else if (n.rfind("u_", 0) == 0) {
        n = n.substr(2);
        // u_MainTex_TexelSize gets the property MainTex_TexelSize and the texture property
        // MainTex. The first lets a material set the value directly; the second lets SetUniforms
        // derive the size from the texture.
        if (n.size() > 3 && n.ends_with("_ST")) {
          u.suffix = Suffix::ST;
          u.textureProperty = Shader::PropertyToID(n.substr(0, n.size() - 3));
        } else if (n.size() > 10 && n.ends_with("_TexelSize")) {
          u.suffix = Suffix::TexelSize;
          u.textureProperty = Shader::PropertyToID(n.substr(0, n.size() - 10));
        }
        u.property = Shader::PropertyToID(n);
      } else {
        continue;
      }
      if (type == GL_SAMPLER_2D) {
        // Each sampler gets its own unit, counted from 0 and written into the program once. Draws
        // then only change which texture is bound to that unit.
        u.unit = unit++;
        glUniform1i(u.location, u.unit);
      }
      program.uniforms.push_back(u);
    }
    currentProgram_ = p;
  }

  FrameConstants Constants() const {
    FrameConstants c;
    const float t = Time::time();
    // Ready-made multiples for shaders: at 10 seconds the vector is (0.5, 10, 20, 30).
    c.time = Vector4(t / 20.0f, t, t * 2.0f, t * 3.0f);
    const Color fog = RenderSettings::fogColor();
    c.fogColor = Vector4(fog.r, fog.g, fog.b, fog.a);
    // x carries the fog mode as a number, then density, start and end. All zeros tell the shader
    // that fog is off.
    c.fogParams = RenderSettings::fog()
                      ? Vector4(static_cast<float>(static_cast<int>(RenderSettings::fogMode())), RenderSettings::fogDensity(),
                                RenderSettings::fogStartDistance(), RenderSettings::fogEndDistance())
                      : Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    const Color ambient = RenderSettings::ambientLight();
    const float k = RenderSettings::ambientIntensity();
    c.ambient = Vector4(ambient.r * k, ambient.g * k, ambient.b * k, 1.0f);
    c.lightDirection = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    c.lightColor = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    for (Light* light : engine::detail::AllObjectsOfType<Light>()) {
      if (!engine::detail::IsFindable(*light) || !light->isActiveAndEnabled() || light->type() != LightType::Directional)
        continue;
      // The vector points from the surface towards the light, which is the form a dot product with
      // the normal needs.
      const Vector3 toward = -light->transform().forward();
      const Color lc = light->color();
      // w = 1 marks a light as present; without one, direction and colour stay all zero. Only the
      // first active directional light found is used.
      c.lightDirection = Vector4(toward.x, toward.y, toward.z, 1.0f);
      c.lightColor = Vector4(lc.r * light->intensity(), lc.g * light->intensity(), lc.b * light->intensity(), 1.0f);
      break;
    }
    return c;
  }

  // block, then material, then the globals, then the stub's defaults for globals.
  const ShaderValue* Resolve(int id, const ShaderProperties* block, const Material* material, const ProgramInfo* info) {
    if (block)
      if (const ShaderValue* v = block->Find(id)) return v;
    if (material)
      if (const ShaderValue* v = material->properties().Find(id)) return v;
    if (const ShaderValue* v = S().globals.Find(id)) return v;
    if (info)
      if (const ShaderValue* v = info->globalDefaults.Find(id)) return v;
    // Null is a normal result: SetUniforms then picks a default that suits the uniform's type.
    return nullptr;
  }

  void BindTexture(GLint unit, const Texture* texture) {
    // Must come first. Upload also binds its texture to the active unit and would otherwise
    // replace the texture of another sampler.
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    // A missing or empty texture samples as white, so a shader that multiplies by it shows the
    // plain colour. Render textures are let through because they are created just below.
    if (!texture || (!texture->hasPixels() && !dynamic_cast<const RenderTexture*>(texture))) {
      glBindTexture(GL_TEXTURE_2D, white_);
      return;
    }
    if (auto* rt = dynamic_cast<RenderTexture*>(const_cast<Texture*>(texture))) rt->EnsureCreated();
    GlTexture& t = Upload(*texture, false);
    glBindTexture(GL_TEXTURE_2D, t.tex);
    // No mipmaps are uploaded, so Bilinear and Trilinear come to the same filter.
    const GLint filter = texture->filterMode() == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    GLint wrap = GL_REPEAT;
    switch (texture->wrapMode()) {
      case TextureWrapMode::Repeat: wrap = GL_REPEAT; break;
      case TextureWrapMode::Clamp: wrap = GL_CLAMP_TO_EDGE; break;
      case TextureWrapMode::Mirror: wrap = GL_MIRRORED_REPEAT; break;
      // OpenGL 3.3 core has no mode that mirrors once, so clamping takes its place.
      case TextureWrapMode::MirrorOnce: wrap = GL_CLAMP_TO_EDGE; break;
    }
    // Filter and wrap belong to the GL texture object, so they are sent only when the engine's
    // setting differs from the last one sent.
    if (t.filter != filter) {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
      t.filter = filter;
    }
    if (t.wrap != wrap) {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
      t.wrap = wrap;
    }
  }

  // The matrices and constants are borrowed pointers; they need to live only as long as the
  // SetUniforms call.
  struct DrawContext {
    const Matrix4x4* object = nullptr;
    const Matrix4x4* view = nullptr;
    const Matrix4x4* projection = nullptr;
    const Matrix4x4* viewProjection = nullptr;
    Vector3 cameraPosition;
    const FrameConstants* constants = nullptr;
    Vector4 screen, target;
  };

  // Fills the program's uniforms for one draw. GL keeps uniform values between draws, so a
  // property that is found nowhere is written as a default; otherwise the value of the previous
  // object would show through.
  void SetUniforms(const Program& program, const ShaderProperties* block, const Material* material,
                   const ProgramInfo* info, const DrawContext& dc, const Texture* mainTexture) {
    const int mainTexId = Material::MainTexId();
    for (const Uniform& u : program.uniforms) {
      if (u.builtin) {
        switch (*u.builtin) {
          // GL_FALSE means that GL reads the 16 floats from m00 onwards column by column, so
          // Matrix4x4 must keep that memory order.
          case Builtin::ObjectToWorld: glUniformMatrix4fv(u.location, 1, GL_FALSE, &dc.object->m00); break;
          case Builtin::MatrixV: glUniformMatrix4fv(u.location, 1, GL_FALSE, &dc.view->m00); break;
          case Builtin::MatrixP: glUniformMatrix4fv(u.location, 1, GL_FALSE, &dc.projection->m00); break;
          case Builtin::MatrixVP: glUniformMatrix4fv(u.location, 1, GL_FALSE, &dc.viewProjection->m00); break;
          case Builtin::CameraPosition:
            glUniform3f(u.location, dc.cameraPosition.x, dc.cameraPosition.y, dc.cameraPosition.z);
            break;
          case Builtin::Time: Uniform4(u.location, dc.constants->time); break;
          case Builtin::FogColor: Uniform4(u.location, dc.constants->fogColor); break;
          case Builtin::FogParams: Uniform4(u.location, dc.constants->fogParams); break;
          case Builtin::AmbientColor: Uniform4(u.location, dc.constants->ambient); break;
          case Builtin::LightDirection: Uniform4(u.location, dc.constants->lightDirection); break;
          case Builtin::LightColor: Uniform4(u.location, dc.constants->lightColor); break;
          case Builtin::ScreenParams: Uniform4(u.location, dc.screen); break;
          case Builtin::TargetSize: Uniform4(u.location, dc.target); break;
        }
        continue;
      }
      if (u.type == GL_SAMPLER_2D) {
        const Texture* t = nullptr;
        // The source of a blit takes precedence over the main texture set in the material.
        if (mainTexture && u.property == mainTexId) {
          t = mainTexture;
        } else if (const ShaderValue* v = Resolve(u.property, block, material, info)) {
          if (const Ref<Texture>* r = std::get_if<Ref<Texture>>(v)) t = r->get();
        }
        BindTexture(u.unit, t);
        continue;
      }
      const ShaderValue* v = Resolve(u.property, block, material, info);
      // Derived from the texture only if no property of that name is set. A 256 x 128 texture
      // gives (1/256, 1/128, 256, 128); a missing one gives four ones.
      if (!v && u.suffix == Suffix::TexelSize) {
        const Texture* t = nullptr;
        if (mainTexture && u.textureProperty == mainTexId) {
          t = mainTexture;
        } else if (const ShaderValue* tv = Resolve(u.textureProperty, block, material, info)) {
          if (const Ref<Texture>* r = std::get_if<Ref<Texture>>(tv)) t = r->get();
        }
        const float w = t ? static_cast<float>(t->width()) : 1.0f, h = t ? static_cast<float>(t->height()) : 1.0f;
        glUniform4f(u.location, 1.0f / w, 1.0f / h, w, h);
        continue;
      }
      switch (u.type) {
        case GL_FLOAT: {
          float f = 0.0f;
          if (v) {
            if (const float* x = std::get_if<float>(v)) f = *x;
            else if (const Vector4* x = std::get_if<Vector4>(v)) f = x->x;
          }
          glUniform1f(u.location, f);
          break;
        }
        case GL_INT: {
          int i = 0;
          if (v)
            if (const float* x = std::get_if<float>(v)) i = static_cast<int>(*x);
          glUniform1i(u.location, i);
          break;
        }
        case GL_FLOAT_VEC2:
        case GL_FLOAT_VEC3:
        case GL_FLOAT_VEC4: {
          // The _ST default is scale 1 and offset 0, which leaves the texture coordinates as they
          // are. Other vectors default to zero.
          Vector4 x = u.suffix == Suffix::ST ? Vector4(1.0f, 1.0f, 0.0f, 0.0f) : Vector4(0.0f, 0.0f, 0.0f, 0.0f);
          if (v) {
            // A colour is spread over the four components and a single float is repeated, so 0.5
            // becomes (0.5, 0.5, 0.5, 0.5).
            if (const Vector4* p = std::get_if<Vector4>(v)) x = *p;
            else if (const Color* c = std::get_if<Color>(v)) x = Vector4(c->r, c->g, c->b, c->a);
            else if (const float* f = std::get_if<float>(v)) x = Vector4(*f, *f, *f, *f);
          }
          if (u.type == GL_FLOAT_VEC2) glUniform2f(u.location, x.x, x.y);
          else if (u.type == GL_FLOAT_VEC3) glUniform3f(u.location, x.x, x.y, x.z);
          else Uniform4(u.location, x);
          break;
        }
        case GL_FLOAT_MAT4: {
          Matrix4x4 m = Matrix4x4::identity();
          if (v)
            if (const Matrix4x4* p = std::get_if<Matrix4x4>(v)) m = *p;
          glUniformMatrix4fv(u.location, 1, GL_FALSE, &m.m00);
          break;
        }
        default: break;
      }
    }
  }

  static void Uniform4(GLint location, Vector4 v) { glUniform4f(location, v.x, v.y, v.z, v.w); }

  // Sets blending, depth, culling and winding for each draw, so nothing carries over from the draw
  // before.
  static void ApplyState(const ProgramInfo& info, bool invertCulling, bool hasDepth) {
    switch (info.blend) {
      case BlendMode::Off: glDisable(GL_BLEND); break;
      case BlendMode::Alpha:
        glEnable(GL_BLEND);
        // Alpha has its own factors so that coverage builds up: 0.5 drawn over 0.5 gives 0.5 + 0.5
        // * 0.5 = 0.75. With the colour factors it would stay at 0.5.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
      case BlendMode::Additive: glEnable(GL_BLEND); glBlendFunc(GL_SRC_ALPHA, GL_ONE); break;
      case BlendMode::Premultiplied: glEnable(GL_BLEND); glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
      case BlendMode::Multiply: glEnable(GL_BLEND); glBlendFunc(GL_DST_COLOR, GL_ZERO); break;
    }
    // A disabled depth test also stops depth writes, so the mask needs no value in the other
    // branch.
    if (hasDepth) {
      glEnable(GL_DEPTH_TEST);
      switch (info.ztest) {
        case DepthTest::LessEqual: glDepthFunc(GL_LEQUAL); break;
        case DepthTest::Always: glDepthFunc(GL_ALWAYS); break;
        case DepthTest::Less: glDepthFunc(GL_LESS); break;
        case DepthTest::Equal: glDepthFunc(GL_EQUAL); break;
      }
      glDepthMask(info.zwrite ? GL_TRUE : GL_FALSE);
    } else {
      glDisable(GL_DEPTH_TEST);
    }
    if (info.cull == CullMode::Off) {
      glDisable(GL_CULL_FACE);
    } else {
      glEnable(GL_CULL_FACE);
      glCullFace(info.cull == CullMode::Back ? GL_BACK : GL_FRONT);
    }
    // The engine's camera space looks down -z through a projection that keeps the winding: clockwise
    // triangles face the camera. A mirrored view flips it.
    glFrontFace(invertCulling ? GL_CCW : GL_CW);
  }

  void UseProgram(GLuint id) {
    if (currentProgram_ == id) return;
    glUseProgram(id);
    currentProgram_ = id;
  }

  // Draws one submesh with one pass. The program is made current before SetUniforms because
  // glUniform calls write to the program in use, and the vertex array is bound last because MeshOf
  // unbinds it after an upload.
  void DrawOne(const DrawRecord& d, const Material* material, const Program& program, const CameraPass& pass,
               const Matrix4x4& vp, const FrameConstants& fc, const GlTexture& target) {
    const ProgramInfo& info = ProgramInfoOf(material);
    UseProgram(program.id);
    ApplyState(info, d.invertCulling, target.hasDepth);
    GlMesh& mesh = MeshOf(*d.mesh);
    DrawContext dc;
    dc.object = &d.matrix;
    dc.view = &pass.view;
    dc.projection = &pass.projection;
    dc.viewProjection = &vp;
    dc.cameraPosition = pass.position;
    dc.constants = &fc;
    // Width, height and their inverses, taken from the camera's viewport and not from the whole
    // target. The lower limit of 1 prevents a division by zero.
    dc.screen = Vector4(pass.viewport.width, pass.viewport.height, 1.0f / std::max(1.0f, pass.viewport.width),
                        1.0f / std::max(1.0f, pass.viewport.height));
    dc.target = Vector4(static_cast<float>(target.width), static_cast<float>(target.height), 0.0f, 0.0f);
    SetUniforms(program, d.block.empty() ? nullptr : &d.block, material, &info, dc, nullptr);
    const int submesh = std::clamp(d.submesh, 0, static_cast<int>(mesh.submeshes.size()) - 1);
    if (mesh.submeshes.empty()) return;
    const auto [offset, count] = mesh.submeshes[static_cast<std::size_t>(submesh)];
    if (count == 0) return;
    glBindVertexArray(mesh.vao);
    // With an index buffer bound, GL takes this pointer as a byte offset into it.
    const void* first = reinterpret_cast<const void*>(offset);
    if (d.instanceCount > 1 || !d.instances.empty()) {
      // Limited to the matrices that are there: a count of 10 with 4 matrices draws 4, so the
      // upload does not read past the end.
      const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(1, d.instanceCount)), d.instances.size());
      glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n * sizeof(Matrix4x4)), d.instances.data(), GL_STREAM_DRAW);
      // A mat4 attribute is four vec4 columns in neighbouring locations, 16 bytes apart. The
      // divisor of 1 advances them once per instance instead of once per vertex.
      for (GLuint c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(kInstance + c);
        glVertexAttribPointer(kInstance + c, 4, GL_FLOAT, GL_FALSE, sizeof(Matrix4x4),
                              reinterpret_cast<const void*>(c * 4 * sizeof(float)));
        glVertexAttribDivisor(kInstance + c, 1);
      }
      glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, first, static_cast<GLsizei>(n));
      // These attributes were recorded in the mesh's own vertex array. Left on, a later plain draw
      // of the same mesh would still fetch from the instance buffer.
      for (GLuint c = 0; c < 4; ++c) glDisableVertexAttribArray(kInstance + c);
    } else {
      glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, first);
    }
    glBindVertexArray(0);
  }

  void DrawQuad(const Program& program, const Material* material, const Texture* source, const GlTexture& target,
                const FrameConstants& fc, const ProgramInfo* info) {
    UseProgram(program.id);
    // A copy, because the quad has to cover the target whatever the shader asks for culling and
    // depth. A material's blend mode stays in force; the plain copy overwrites.
    ProgramInfo state = info ? *info : ProgramInfo{};
    state.cull = CullMode::Off;
    state.ztest = DepthTest::Always;
    state.zwrite = false;
    if (!info) state.blend = BlendMode::Off;
    ApplyState(state, false, target.hasDepth);
    const Matrix4x4 identity = Matrix4x4::identity();
    DrawContext dc;
    // The corners are already in clip space, so a shader that multiplies by these matrices gets
    // them back unchanged.
    dc.object = dc.view = dc.projection = dc.viewProjection = &identity;
    dc.constants = &fc;
    dc.screen = Vector4(static_cast<float>(target.width), static_cast<float>(target.height),
                        1.0f / static_cast<float>(target.width), 1.0f / static_cast<float>(target.height));
    dc.target = Vector4(static_cast<float>(target.width), static_cast<float>(target.height), 0.0f, 0.0f);
    SetUniforms(program, nullptr, material, info, dc, source);
    glBindVertexArray(quadVao_);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
  }

  static inline GlBackend* instance_ = nullptr;
  EGLDisplay display_;
  EGLContext context_;
  std::string description_;
  std::unordered_map<std::uint64_t, GlTexture> textures_;
  std::unordered_map<std::uint64_t, GlMesh> meshes_;
  std::map<std::string, Program> programs_;
  std::set<std::string> reported_;
  GLuint emptyVao_ = 0, instanceVbo_ = 0, quadVao_ = 0, quadVbo_ = 0, quadIbo_ = 0, white_ = 0;
  // All ones means unknown, so the first BindFbo really binds.
  GLuint boundFbo_ = ~GLuint{0};
  GLuint currentProgram_ = 0;
  // The vertex buffer that MeshOf assembles into, kept to avoid an allocation for each upload.
  std::vector<float> scratch_;
  std::vector<Item> items_;  // the reused sort buffer of DrawAll
};

bool HasClientExtension(const char* name) {
  const char* all = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!all) return false;
  // Spaces on both sides make the search match whole names only, not a name that is the beginning
  // of a longer one.
  const std::string list = std::string(" ") + all + " ";
  return list.find(std::string(" ") + name + " ") != std::string::npos;
}

}  // namespace

// Sets up EGL and a context, then hands both to a GlBackend. Each failing step puts its cause in
// reason, undoes the EGL setup made so far and returns null, so the caller can choose another
// backend.
std::unique_ptr<Backend> MakeGlBackend(std::string& reason) {
  // libepoxy ends the process when it cannot load libEGL, so look for it first.
  void* egl = dlopen("libEGL.so.1", RTLD_LAZY | RTLD_LOCAL);
  if (!egl) {
    reason = "libEGL.so.1 cannot be loaded";
    return nullptr;
  }
  EGLDisplay display = EGL_NO_DISPLAY;
  // The surfaceless platform needs no window system, so it is tried first; the default display is
  // the fallback.
  if (HasClientExtension("EGL_MESA_platform_surfaceless"))
    display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  EGLint major = 0, minor = 0;
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
    reason = "no EGL display";
    return nullptr;
  }
  // EGL starts out with OpenGL ES as its API, so desktop OpenGL must be chosen before the context
  // is created.
  if (!eglBindAPI(EGL_OPENGL_API)) {
    reason = "EGL has no desktop OpenGL";
    eglTerminate(display);
    return nullptr;
  }
  const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                     EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configs = 0;
  // Finding no configuration is not fatal: the context is then requested without one, and only the
  // pbuffer fallback below is ruled out.
  eglChooseConfig(display, configAttributes, &config, 1, &configs);
  const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                      EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  EGLContext context = eglCreateContext(display, configs > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT,
                                        contextAttributes);
  if (context == EGL_NO_CONTEXT) {
    reason = "no OpenGL 3.3 core context";
    eglTerminate(display);
    return nullptr;
  }
  EGLSurface surface = EGL_NO_SURFACE;
  // Drawing goes to framebuffers, so no surface is needed. Drivers that insist on one get a 1 x 1
  // pbuffer that is not drawn to.
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    const EGLint pbuffer[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    if (configs > 0) surface = eglCreatePbufferSurface(display, config, pbuffer);
    if (surface == EGL_NO_SURFACE || !eglMakeCurrent(display, surface, surface, context)) {
      reason = "the OpenGL context cannot be made current";
      eglDestroyContext(display, context);
      eglTerminate(display);
      return nullptr;
    }
  }
  // The version comes as major * 10 + minor, so 3.3 is 33. It can be asked only now, with a
  // context current.
  if (epoxy_gl_version() < 33) {
    reason = "OpenGL " + std::to_string(epoxy_gl_version() / 10) + "." + std::to_string(epoxy_gl_version() % 10) +
             " is below 3.3";
    // A context that is still current is only marked for destruction, so it is released first.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
    eglTerminate(display);
    return nullptr;
  }
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const std::string description = std::string("OpenGL ") + (version ? version : "?") + ", " +
                                  (renderer ? renderer : "unknown renderer") + " (EGL " + std::to_string(major) +
                                  "." + std::to_string(minor) + ")";
  // From here the backend owns the display and the context; its destructor destroys the one and
  // terminates the other.
  return std::make_unique<GlBackend>(display, context, description);
}

}  // namespace engine::render::detail

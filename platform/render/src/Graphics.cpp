/*
 * Renders a frame by walking the cameras in depth order and, for each one that is live, enabled
 * and active, culling renderers, sending script callbacks, gathering draw records and handing them
 * to the backend. Nearly everything passes through the shared State from S(): queued draws,
 * per-depth scratch lists, the log and the visibility lists. Callbacks may start another camera
 * render, so scratch data is kept per nesting level and the current camera is saved and restored.
 * Draws queued through Graphics wait until RenderFrame has run its cameras. Visibility messages
 * then go out, the queue is emptied and the backend ends the frame.
 */
#include "engine/Graphics.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "RenderBackend.h"
#include "RenderState.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MonoBehaviour.h"
#include "engine/Render.h"

namespace engine {

namespace render::detail {

// The state is built on the first call, so code running during static initialisation can use it as
// well. Callers receive a reference to one shared object.
State& S() {
  static State state;
  return state;
}

// Assigning a fresh State drops registered shaders, global shader values, queued draws and logs
// together. Property ids live in a separate table and stay valid.
void ResetState() { S() = State{}; }

// Hands out the next slot of a queue that keeps its slots between frames: queuedCount, not the
// container size, tells how many are in use. After a frame with 50 draws, the next 50 calls reuse
// those slots and the 51st adds one.
QueuedDraw& NextQueued() {
  State& s = S();
  if (s.queuedCount == s.queued.size()) s.queued.emplace_back();
  QueuedDraw& q = s.queued[s.queuedCount++];
  // The block and the instance list are moved out before the slot is reset and moved back
  // afterwards, so their allocated memory can be reused while the other fields return to defaults.
  // Resetting the slot directly would throw that memory away.
  ShaderProperties block = std::move(q.record.block);
  std::vector<Matrix4x4> instances = std::move(q.record.instances);
  block.Clear();
  instances.clear();
  q = QueuedDraw{};
  q.record.block = std::move(block);
  q.record.instances = std::move(instances);
  return q;
}

namespace {

// Calls f on the active MonoBehaviours of one object whose message mask contains the message. It
// iterates over a copy, since a receiver may add or remove components and so invalidate iterators
// into the live list.
template <class F>
void SendToObject(GameObject& go, Message message, std::string_view method, F&& f) {
  // Most objects have no receiver: only then is the component list copied (a receiver may change it).
  const auto& live = go.components();
  if (std::none_of(live.begin(), live.end(), [&](const Component* c) { return (c->messageMask() & Bit(message)) != 0; }))
    return;
  // A receiver may render a camera and so come back here: one reused copy per nesting level.
  static std::deque<std::vector<Component*>> copies;
  static std::size_t depth = 0;
  if (copies.size() == depth) copies.emplace_back();
  std::vector<Component*>& components = copies[depth];
  components.assign(live.begin(), live.end());
  // The destructor lowers the depth on every way out, including an exception; otherwise later
  // calls would use ever deeper copies.
  struct Nest {
    std::size_t& d;
    ~Nest() { --d; }
  } nest{++depth};
  for (Component* c : components) {
    // Checked again per component because an earlier receiver in this same loop may have marked a
    // later one for destruction.
    if ((c->messageMask() & Bit(message)) == 0 || c->isMarkedForDestroy()) continue;
    auto* mb = dynamic_cast<MonoBehaviour*>(c);
    if (!mb || !mb->isActiveAndEnabled()) continue;
    engine::detail::Boundary(*c, method, [&] { f(*mb); });
  }
}

// The range test comes before the shift, since shifting by a negative amount or by 32 or more is
// undefined for a 32-bit int. Mask 5 accepts layers 0 and 2.
bool LayerInMask(int layer, int mask) { return layer >= 0 && layer < 32 && (mask & (1 << layer)) != 0; }

// Encloses a transformed box in an axis-aligned one without visiting its eight corners: the
// absolute matrix entries add up the furthest reach along each axis. With a 90 degree turn about
// z, extents (2, 1, 0) become (1, 2, 0), so the resulting size is (2, 4, 0).
Bounds WorldBounds(const Bounds& local, const Matrix4x4& m) {
  const Vector3 c = m.MultiplyPoint3x4(local.center);
  const Vector3 e = local.extents;
  const Vector3 w(std::fabs(m.m00) * e.x + std::fabs(m.m01) * e.y + std::fabs(m.m02) * e.z,
                  std::fabs(m.m10) * e.x + std::fabs(m.m11) * e.y + std::fabs(m.m12) * e.z,
                  std::fabs(m.m20) * e.x + std::fabs(m.m21) * e.y + std::fabs(m.m22) * e.z);
  return Bounds(c, w * 2.0f);
}

// Appends one record per material, or a single record with a null material when the renderer has
// none. Submeshes beyond the material count get no record.
void RecordRendererDraws(Renderer& r, std::vector<DrawRecord>& out) {
  const Ref<Mesh> mesh = r.drawnMesh();
  const std::vector<Ref<Material>>& materials = r.sharedMaterials();
  const int layer = r.gameObject()->layer();
  const Matrix4x4 matrix = r.transform().localToWorldMatrix();
  const std::size_t count = std::max<std::size_t>(1, materials.size());
  for (std::size_t i = 0; i < count; ++i) {
    DrawRecord& d = out.emplace_back();
    d.mesh = mesh;
    d.matrix = matrix;
    d.material = i < materials.size() ? materials[i] : Ref<Material>();
    // Surplus materials draw the last submesh again: with 2 submeshes and 3 materials, the records
    // use submeshes 0, 1 and 1. The inner max keeps the index at 0 for a mesh without submeshes.
    d.submesh = mesh ? std::min(static_cast<int>(i), std::max(0, mesh->subMeshCount() - 1)) : 0;
    d.layer = layer;
    d.renderer = Ref<Renderer>(&r);
    d.block = r.propertyBlock().properties();
    d.invertCulling = S().invertCulling;
    d.pixelLightCount = QualitySettings::pixelLightCount();
    d.castShadows = r.shadowCastingMode() != ShadowCastingMode::Off;
    d.receiveShadows = r.receiveShadows();
  }
}

// Passes the finished image through the camera's OnRenderImage receivers in component order. With
// two effects the path is target to A, A to B, then B to the target, or to a null destination when
// the camera draws to the screen.
void RunImageEffects(Camera& cam, RenderTexture& target, bool toScreen) {
  std::vector<MonoBehaviour*> effects;
  for (Component* c : cam.gameObject()->components()) {
    if ((c->messageMask() & Bit(Message::OnRenderImage)) == 0 || c->isMarkedForDestroy()) continue;
    if (auto* mb = dynamic_cast<MonoBehaviour*>(c); mb && mb->isActiveAndEnabled()) effects.push_back(mb);
  }
  if (effects.empty()) return;
  Ref<RenderTexture> src = RenderTexture::GetTemporary(target.width(), target.height(), 0, target.format());
  // The image is copied first so that the first effect reads from a texture other than the one the
  // chain finally writes.
  Graphics::Blit(Ref<Texture>(&target), src);
  for (std::size_t i = 0; i < effects.size(); ++i) {
    const bool last = i + 1 == effects.size();
    Ref<RenderTexture> dst = last ? (toScreen ? Ref<RenderTexture>() : Ref<RenderTexture>(&target))
                                  : RenderTexture::GetTemporary(target.width(), target.height(), 0, target.format());
    MonoBehaviour* effect = effects[i];
    if (effect->isDestroyed()) continue;
    engine::detail::Boundary(*effect, "OnRenderImage", [&] { effect->OnRenderImage(src.get(), dst.get()); });
    RenderTexture::ReleaseTemporary(src);
    src = last ? Ref<RenderTexture>() : dst;
  }
}

}  // namespace

// Renders one camera, with callbacks at fixed points: OnPreCull before the matrices are read, so
// scripts can still move the camera; OnWillRenderObject after culling; OnPreRender before the
// target is chosen; OnPostRender after drawing and before the image effects.
void RenderCamera(Camera& cam) {
  State& s = S();
  // A callback may render a different camera, but rendering this same one again would recurse
  // without end.
  if (cam.rendering) {
    Debug::LogError("Camera.Render: camera '" + cam.name() + "' is already rendering; the recursive render is refused");
    return;
  }
  cam.rendering = true;
  const Ref<Camera> self(&cam);
  // Saved because this render may be nested in another camera's, which must find its own camera
  // and log record again afterwards.
  const Ref<Camera> previous = s.current;
  const int previousRecord = s.currentRecord;
  s.current = self;

  int index = -1;
  CameraRenderRecord local;
  if (s.logEnabled) {
    s.renders.emplace_back();
    index = static_cast<int>(s.renders.size()) - 1;
  }
  s.currentRecord = index;
  // Looks the record up by index on each use: a nested render may append to renders and move its
  // elements, which would leave a stored reference dangling. With logging off the writes go to the
  // local record.
  auto rec = [&]() -> CameraRenderRecord& { return index >= 0 ? s.renders[static_cast<std::size_t>(index)] : local; };
  rec().camera = self;

  GameObject& go = *cam.gameObject();
  SendToObject(go, Message::OnPreCull, "OnPreCull", [](MonoBehaviour& m) { m.OnPreCull(); });
  // OnPreCull may have destroyed the camera. Then cam must not be touched again, so just the
  // shared state is restored.
  if (!self) {
    s.current = previous;
    s.currentRecord = previousRecord;
    return;
  }
  rec().worldToCamera = cam.worldToCameraMatrix();
  rec().projection = cam.projectionMatrix();
  const std::array<Plane, 6> planes = GeometryUtility::CalculateFrustumPlanes(rec().projection * rec().worldToCamera);
  const int mask = cam.cullingMask();

  if (static_cast<int>(s.culledByDepth.size()) <= s.renderDepth) s.culledByDepth.resize(static_cast<std::size_t>(s.renderDepth) + 1);
  // The list is picked with the depth before DepthGuard raises it. The outermost camera uses slot
  // 0 and then runs at depth 1, which is why level is later computed as renderDepth - 1.
  std::vector<Renderer*>& culled = s.culledByDepth[static_cast<std::size_t>(s.renderDepth)];
  culled.clear();
  struct DepthGuard {
    int& depth;
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
  } depthGuard(s.renderDepth);
  const std::vector<const Renderer*>& lodHidden = engine::detail::RenderersHiddenByLod(cam);
  for (Renderer* candidate : engine::detail::AllObjectsOfType<Renderer>()) {
    if (!engine::detail::IsFindable(*candidate)) continue;
    Renderer& renderer = *candidate;
    const Ref<Renderer> r(candidate);
    if (!renderer.enabled() || renderer.isMarkedForDestroy()) continue;
    // The binary search relies on the hidden list being sorted by pointer.
    if (!lodHidden.empty() && std::binary_search(lodHidden.begin(), lodHidden.end(), candidate)) continue;
    if (!LayerInMask(renderer.gameObject()->layer(), mask)) continue;
    if (!GeometryUtility::TestPlanesAABB(planes, renderer.bounds())) continue;
    culled.push_back(&renderer);
    // The frame stamp keeps a renderer seen by several cameras from entering visibleThisFrame
    // twice: the first camera stamps it, and the second finds the stamp equal.
    if (renderer.cullFrame != s.renderFrame) {
      renderer.cullFrame = s.renderFrame;
      s.visibleThisFrame.push_back(r);
    }
  }
  for (Renderer* r : culled) {
    // The culled list holds raw pointers and callbacks run between the passes over it, so
    // destruction is tested again here and when recording.
    if (r->isDestroyed()) continue;
    SendToObject(*r->gameObject(), Message::OnWillRenderObject, "OnWillRenderObject",
                 [](MonoBehaviour& m) { m.OnWillRenderObject(); });
  }
  SendToObject(go, Message::OnPreRender, "OnPreRender", [](MonoBehaviour& m) { m.OnPreRender(); });

  const Ref<RenderTexture> targetRef = cam.targetTexture();
  RenderTexture& target = targetRef ? *targetRef : RenderTexture::screenBuffer();
  target.EnsureCreated();
  rec().target = targetRef;
  Backend& backend = ActiveBackend();
  CameraPass pass;
  pass.camera = &cam;
  pass.target = &target;
  pass.viewport = cam.pixelRect();
  // A skybox camera clears to the background colour too; the skybox material is noted in the
  // record separately.
  pass.clearColor = cam.clearFlags() == CameraClearFlags::SolidColor || cam.clearFlags() == CameraClearFlags::Skybox;
  pass.clearDepth = cam.clearFlags() != CameraClearFlags::Nothing;
  pass.color = cam.backgroundColor();
  pass.view = rec().worldToCamera;
  pass.projection = rec().projection;
  pass.position = cam.transform().position();
  pass.sortMode = cam.opaqueSortMode();
  backend.BeginCamera(pass);
  if (pass.clearColor) {
    rec().cleared = true;
    rec().clearColor = cam.backgroundColor();
    if (cam.clearFlags() == CameraClearFlags::Skybox) {
      const Ref<Skybox> own = go.GetComponent<Skybox>();
      // The camera's own Skybox component wins if it is enabled and has a material; otherwise the
      // scene-wide one applies.
      rec().skybox = own && own->enabled() && own->material() ? own->material() : RenderSettings::skybox();
    }
  }
  const std::size_t level = static_cast<std::size_t>(s.renderDepth) - 1;
  if (s.drawsByDepth.size() <= level) s.drawsByDepth.resize(level + 1);
  if (s.drawListByDepth.size() <= level) s.drawListByDepth.resize(level + 1);
  std::vector<DrawRecord>& own = s.drawsByDepth[level];
  std::vector<const DrawRecord*>& list = s.drawListByDepth[level];
  own.clear();
  list.clear();
  // With logging off and a backend that draws no pixels, nobody would read the records, so
  // building them is skipped. DrawAll still runs, with an empty list.
  const bool collect = s.logEnabled || backend.drawsPixels();
  for (Renderer* r : culled) {
    if (r->isDestroyed() || !collect) continue;
    if (s.logEnabled) rec().culled.emplace_back(r);
    RecordRendererDraws(*r, own);
  }
  // Pointers are taken after all records have been added, because growth of the vector would move
  // the earlier ones.
  for (const DrawRecord& d : own) list.push_back(&d);
  for (std::size_t i = 0; i < s.queuedCount && collect; ++i) {
    const QueuedDraw& q = s.queued[i];
    // A draw queued for one camera goes to that camera whatever its layer; a draw without a camera
    // is filtered by the culling mask.
    if (q.camera ? !(q.camera == self) : !LayerInMask(q.record.layer, mask)) continue;
    // Instanced draws skip the frustum test: their matrix field holds just the first instance,
    // which says nothing about where the others lie.
    if (q.record.mesh && q.record.instances.empty() &&
        !GeometryUtility::TestPlanesAABB(planes, WorldBounds(q.record.mesh->bounds(), q.record.matrix)))
      continue;
    list.push_back(&q.record);
  }
  // The log copies the records, since the pointers lead into scratch storage that later renders
  // reuse.
  if (s.logEnabled)
    for (const DrawRecord* d : list) rec().draws.push_back(*d);
  backend.DrawAll(pass, list);
  SendToObject(go, Message::OnPostRender, "OnPostRender", [](MonoBehaviour& m) { m.OnPostRender(); });
  RunImageEffects(cam, target, !targetRef);

  s.current = previous;
  s.currentRecord = previousRecord;
  cam.rendering = false;
}

// Finds renderers whose visibility changed by comparing the stamp of this frame with wasVisible,
// then sends the matching message. It must run after the frame's cameras, when the stamps are
// final.
void UpdateVisibility() {
  State& s = S();
  std::vector<Ref<Renderer>>& candidates = s.visibilityCandidates;
  candidates.assign(s.visibleLastFrame.begin(), s.visibleLastFrame.end());
  // Renderers already visible are in the list from last frame, so adding just the newly seen ones
  // avoids duplicates.
  for (const Ref<Renderer>& r : s.visibleThisFrame)
    if (!r->wasVisible) candidates.push_back(r);
  std::vector<Ref<Renderer>>& nowVisible = s.nowVisible;
  nowVisible.clear();
  for (const Ref<Renderer>& r : candidates) {
    if (!r) continue;
    Renderer& renderer = *r;
    const bool visible = renderer.cullFrame == s.renderFrame;
    renderer.SetVisibleFlag(visible);
    if (visible) nowVisible.push_back(r);
    if (visible == renderer.wasVisible) continue;
    renderer.wasVisible = visible;
    GameObject* go = renderer.ownerUnchecked();
    if (!go || renderer.isMarkedForDestroy()) continue;
    if (visible) {
      SendToObject(*go, Message::OnBecameVisible, "OnBecameVisible", [](MonoBehaviour& m) { m.OnBecameVisible(); });
    } else {
      SendToObject(*go, Message::OnBecameInvisible, "OnBecameInvisible",
                   [](MonoBehaviour& m) { m.OnBecameInvisible(); });
    }
  }
  // Today's visible set becomes the base for the next frame, and the swap keeps both buffers for
  // reuse.
  s.visibleLastFrame.swap(nowVisible);
  s.visibleThisFrame.clear();
}

}  // namespace render::detail

void render::RenderFrame() {
  using namespace render::detail;
  State& s = S();
  // Raised before any camera runs, so stamps from the previous frame no longer count as visible.
  ++s.renderFrame;
  // The log holds the last rendered frame only, so a long run does not grow it without bound.
  s.renders.clear();
  s.blits.clear();
  CamerasInDepthOrder(s.cameras);
  for (std::size_t i = 0; i < s.cameras.size(); ++i) {
    // Tested right before its turn, as a callback of an earlier camera may have destroyed,
    // disabled or deactivated this one.
    const Ref<Camera> cam(s.cameras[i]);
    if (cam && cam->enabled() && cam->gameObject()->activeInHierarchy()) RenderCamera(*cam);
  }
  UpdateVisibility();
  // Queued draws last for one frame and are offered to all its cameras, so the count is reset
  // after the loop rather than per camera.
  s.queuedCount = 0;
  ActiveBackend().EndFrame();
}

void Camera::Render() { render::detail::RenderCamera(*this); }

bool GL::invertCulling() { return render::detail::S().invertCulling; }
// The flag is copied into a record when that record is made: at the call for queued draws, during
// the camera's render for renderers. Changing it later leaves existing records as they are.
void GL::set_invertCulling(bool value) { render::detail::S().invertCulling = value; }

const std::vector<CameraRenderRecord>& RenderLog::renders() { return render::detail::S().renders; }
const std::vector<BlitRecord>& RenderLog::blits() { return render::detail::S().blits; }
void RenderLog::Clear() {
  render::detail::S().renders.clear();
  render::detail::S().blits.clear();
}
// Switching logging off stops new records but keeps those already there until Clear or the next
// RenderFrame.
void RenderLog::SetEnabled(bool enabled) { render::detail::S().logEnabled = enabled; }
bool RenderLog::enabled() { return render::detail::S().logEnabled; }

// Queues the mesh for the current frame instead of drawing at once. Values are copied into the
// record, so the caller may change the matrix or block afterwards.
void Graphics::DrawMesh(Ref<Mesh> mesh, const Matrix4x4& matrix, Ref<Material> material, int layer, Ref<Camera> camera,
                        int submesh, const MaterialPropertyBlock* block, bool castShadows, bool receiveShadows) {
  if (!mesh) return Debug::LogError("Graphics.DrawMesh: the mesh is null");
  render::detail::QueuedDraw& q = render::detail::NextQueued();
  q.camera = camera;
  q.record.mesh = mesh;
  q.record.matrix = matrix;
  q.record.material = material;
  q.record.layer = layer;
  q.record.submesh = submesh;
  if (block) q.record.block = block->properties();
  q.record.invertCulling = GL::invertCulling();
  q.record.pixelLightCount = QualitySettings::pixelLightCount();
  q.record.castShadows = castShadows;
  q.record.receiveShadows = receiveShadows;
}

void Graphics::DrawMeshInstanced(Ref<Mesh> mesh, int submesh, Ref<Material> material,
                                 std::span<const Matrix4x4> matrices, int count, const MaterialPropertyBlock* block) {
  // A negative count means all matrices: -1 with 12 matrices becomes 12. The cap keeps the cast
  // within int, and the limit below still applies.
  if (count < 0) count = static_cast<int>(std::min<std::size_t>(matrices.size(), 1u << 30));
  if (count > kMaxInstances)
    throw ArgumentError("Graphics.DrawMeshInstanced: count " + std::to_string(count) + " exceeds the maximum of " +
                        std::to_string(kMaxInstances) + " instances");
  if (static_cast<std::size_t>(count) > matrices.size())
    throw ArgumentError("Graphics.DrawMeshInstanced: count " + std::to_string(count) + " exceeds the " +
                        std::to_string(matrices.size()) + " matrices given");
  if (!mesh) return Debug::LogError("Graphics.DrawMeshInstanced: the mesh is null");
  if (!material || !material->enableInstancing())
    return Debug::LogError("Graphics.DrawMeshInstanced: material '" + (material ? material->name() : std::string("null")) +
                           "' does not enable instancing; not drawn");
  if (count == 0) return;
  render::detail::QueuedDraw& q = render::detail::NextQueued();
  q.record.mesh = mesh;
  q.record.submesh = submesh;
  q.record.material = material;
  // The first matrix also fills the single-matrix field; reading it is valid because a zero count
  // has already returned.
  q.record.matrix = matrices[0];
  q.record.instanceCount = count;
  q.record.instances.assign(matrices.begin(), matrices.begin() + count);
  q.record.layer = 0;
  if (block) q.record.block = block->properties();
  q.record.invertCulling = GL::invertCulling();
  q.record.pixelLightCount = QualitySettings::pixelLightCount();
}

// Copies source to dest through the backend, with a null dest meaning the screen buffer.
// Afterwards dest is the active render texture, which callers that rely on the previous one must
// restore themselves.
void Graphics::Blit(Ref<Texture> source, Ref<RenderTexture> dest, Ref<Material> material, int pass) {
  using namespace render::detail;
  State& s = S();
  RenderTexture& dst = dest ? *dest : RenderTexture::screenBuffer();
  dst.EnsureCreated();
  if (Texture* src = source.get())
    if (auto* rt = dynamic_cast<RenderTexture*>(src)) rt->EnsureCreated();
  ActiveBackend().Blit(source.get(), dst, material.get(), pass);
  if (s.logEnabled) {
    BlitRecord b{source, dest, material, pass};
    s.blits.push_back(b);
    // A blit made while a camera renders is also filed under that camera's record; currentRecord
    // is negative when no record is open.
    if (s.currentRecord >= 0) s.renders[static_cast<std::size_t>(s.currentRecord)].blits.push_back(b);
  }
  RenderTexture::set_active(dest);
}

}  // namespace engine

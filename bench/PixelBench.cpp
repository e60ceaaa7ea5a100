// Drawing on the OpenGL backend (llvmpipe on machines without a GPU): the engine's overhead over a plain
// GL program doing the same draws, a frame of level 1-1, and the 3840 x 2160 photo to a PNG on disk.
#include <epoxy/gl.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/Session.h"
#include "engine/Core.h"
#include "engine/Render.h"
#include "engine/SceneManager.h"
#include "core/GameTexts.h"
#include "engine/Collider.h"
#include "world/photo/PhotoCapture.h"
#include "engine/Startup.h"
#include "support/BenchEngine.h"

namespace {

using namespace engine;

// Shared by the engine row and the raw GL row; changing a value here changes both, which keeps
// them comparable.
constexpr int kWidth = 1280, kHeight = 720, kMeshes = 500;

// With level false the engine starts without its first scene, leaving the draw rows only the
// objects they create. The fixed random seed keeps runs repeatable.
std::unique_ptr<Engine> MakeEngine(bool level = false) {
  Engine::Options options = BenchEngineOptions();
  options.settings.reset();
  options.dataDir = STUNTBIKE_DATA_DIR;
  options.randomSeed = 1;
  options.loadFirstScene = level;
  auto eng = StartEngine(std::move(options), GameModules(), "gl");
  // Nothing here reads the per-camera draw records.
  RenderLog::SetEnabled(false);
  return eng;
}

// A small cube of 24 vertices, as every draw of both rows uses it.
Ref<Mesh> Cube() {
  // Faces share no vertices, so each one can have its own normal: 6 faces x 4 corners = 24
  // vertices and 36 indices.
  Ref<Mesh> m = Object::New<Mesh>();
  std::vector<Vector3> v;
  std::vector<int> t;
  const Vector3 n[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (int f = 0; f < 6; ++f) {
    // Picks a helper axis that is never parallel to the normal, as the cross product below would
    // be zero otherwise. For n = (1, 0, 0), a is (0, 1, 0) and b is (0, 0, 1), so the first corner
    // is (0.5, -0.5, -0.5).
    const Vector3 a = std::fabs(n[f].y) > 0.5f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
    const Vector3 b = Vector3::Cross(n[f], a);
    for (auto [s, u] : {std::pair{-1, -1}, {-1, 1}, {1, 1}, {1, -1}})
      v.push_back((n[f] + a * static_cast<float>(s) + b * static_cast<float>(u)) * 0.5f);
    // Two triangles per face over its four corners. Face 1 starts at vertex 4 and adds 4, 5, 6 and
    // 4, 6, 7.
    t.insert(t.end(), {f * 4, f * 4 + 1, f * 4 + 2, f * 4, f * 4 + 2, f * 4 + 3});
  }
  m->set_vertices(v);
  m->set_triangles(t);
  m->RecalculateNormals();
  m->RecalculateBounds();
  return m;
}

// 25 columns by 20 rows at depth 30, x from -12 to 12 and y from -10 to 9. A 60 degree view is
// about 17 units high either side of the centre at that depth, so the whole grid is in view.
Matrix4x4 Placement(int i) {
  return Matrix4x4::TRS(Vector3(static_cast<float>(i % 25 - 12), static_cast<float>(i / 25 - 10), 30.0f),
                        Quaternion::Euler(static_cast<float>(i), static_cast<float>(i * 3), 0.0f), Vector3(0.8f, 0.8f, 0.8f));
}

// The pattern repeats after 35 meshes, as 7 and 5 have no common factor. Index 8 gives red 1/7 and
// blue 3/5.
Color Tint(int i) { return Color(static_cast<float>(i % 7) / 7.0f, 0.5f, static_cast<float>(i % 5) / 5.0f, 1.0f); }

// Draws the grid through the engine's scene objects. Set-up is untimed; one iteration is one
// camera render into an off-screen target plus FinishDrawing.
void BM_DrawMeshes_Engine(benchmark::State& state) {
  auto eng = MakeEngine();
  eng->Start();
  if (!render::BackendDrawsPixels()) return state.SkipWithError("no OpenGL");
  Ref<Camera> cam = GameObject::Create("Camera")->AddComponent<Camera>();
  cam->set_targetTexture(Object::New<RenderTexture>(kWidth, kHeight, 24));
  cam->set_clearFlags(CameraClearFlags::SolidColor);
  cam->set_enabled(false);
  const Ref<Mesh> mesh = Cube();
  const Ref<Shader> unlit = Shader::Find("Unlit");
  for (int i = 0; i < kMeshes; ++i) {
    Ref<GameObject> go = GameObject::Create("Mesh");
    const Matrix4x4 m = Placement(i);
    // The position comes from the matrix's translation column, but rotation and scale are written
    // out again. They must stay equal to those in Placement, or the two rows would draw different
    // scenes.
    go->transform().set_position(Vector3(m.m03, m.m13, m.m23));
    go->transform().set_rotation(Quaternion::Euler(static_cast<float>(i), static_cast<float>(i * 3), 0.0f));
    go->transform().set_localScale(Vector3(0.8f, 0.8f, 0.8f));
    go->AddComponent<MeshFilter>()->set_sharedMesh(mesh);
    // One material per mesh, since each has its own tint. This is the counterpart of the colour
    // uniform that the raw row sets before each draw.
    Ref<Material> material = Object::New<Material>(unlit);
    material->set_color(Tint(i));
    go->AddComponent<MeshRenderer>()->set_sharedMaterial(material);
  }
  RenderLog::SetEnabled(false);
  // An untimed render first, so work done only on first use does not count in the measured frames.
  cam->Render();
  render::FinishDrawing();
  for (auto _ : state) {
    cam->Render();
    render::FinishDrawing();
  }
  state.counters["draws"] = kMeshes;
}
// Wall-clock time, because drawing done by the GPU or by driver threads does not show in this
// thread's CPU time.
BENCHMARK(BM_DrawMeshes_Engine)->Unit(benchmark::kMillisecond)->UseRealTime();

// The null length makes GL read the source up to its terminating zero, so pass a zero-terminated
// string.
GLuint Compile(GLenum stage, const char* source) {
  GLuint s = glCreateShader(stage);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  return s;
}

// The same meshes, the same unlit shading (texture times colour times vertex colour), the same target size.
void BM_DrawMeshes_RawGl(benchmark::State& state) {
  // The raw row starts the engine as well: the GL calls below need a current context, and this
  // function creates none itself.
  auto eng = MakeEngine();
  eng->Start();
  if (!render::BackendDrawsPixels()) return state.SkipWithError("no OpenGL");
  const char* vs = R"(#version 330 core
layout(location = 0) in vec3 a_Position; layout(location = 2) in vec2 a_Uv; layout(location = 3) in vec4 a_Color;
uniform mat4 u_ObjectToWorld; uniform mat4 u_MatrixVP; uniform vec4 u_MainTex_ST;
out vec2 v_Uv; out vec4 v_Color;
void main() { gl_Position = u_MatrixVP * (u_ObjectToWorld * vec4(a_Position, 1.0));
  v_Uv = a_Uv * u_MainTex_ST.xy + u_MainTex_ST.zw; v_Color = a_Color; })";
  const char* fs = R"(#version 330 core
in vec2 v_Uv; in vec4 v_Color; out vec4 o_Color; uniform sampler2D u_MainTex; uniform vec4 u_Color;
void main() { o_Color = texture(u_MainTex, v_Uv) * u_Color * v_Color; })";
  GLuint program = glCreateProgram();
  glAttachShader(program, Compile(GL_VERTEX_SHADER, vs));
  glAttachShader(program, Compile(GL_FRAGMENT_SHADER, fs));
  glLinkProgram(program);
  // Locations exist only once the program is linked. The sampler is not set anywhere, so it keeps
  // its default of texture unit 0, the unit that frame binds the white texture to.
  const GLint o2w = glGetUniformLocation(program, "u_ObjectToWorld"), vpLoc = glGetUniformLocation(program, "u_MatrixVP");
  const GLint st = glGetUniformLocation(program, "u_MainTex_ST"), color = glGetUniformLocation(program, "u_Color");
  const Ref<Mesh> mesh = Cube();
  std::vector<float> data;
  for (std::size_t i = 0; i < mesh->vertexData().size(); ++i) {
    const Vector3 p = mesh->vertexData()[i], n = mesh->normalData()[i];
    // 14 floats per vertex: position, normal, UV, white colour and two trailing zeros. The shader
    // doesn't read the normal or the last two, but they still count in the stride.
    data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, 0, 0, 1, 1, 1, 1, 0, 0});
  }
  // Copied into GLuint because the draw call reads 32-bit unsigned indices.
  std::vector<GLuint> indices(mesh->submeshData()[0].begin(), mesh->submeshData()[0].end());
  GLuint vao, vbo, ibo, tex, fbo, depth;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * 4), data.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &ibo);
  // The vertex array records this binding. It must be made while vao is bound, since frame binds
  // only vao before drawing.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
  // Each entry is shader location, component count and offset in floats. With a buffer bound, GL
  // takes the pointer as a byte offset: UV at 6 x 4 = 24, colour at 8 x 4 = 32, with a stride of
  // 56.
  for (auto [index, size, offset] : {std::tuple{0u, 3, 0}, {2u, 2, 6}, {3u, 4, 8}}) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, 14 * 4, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset * 4)));
  }
  const std::uint8_t white[4] = {255, 255, 255, 255};
  GLuint whiteTex;
  glGenTextures(1, &whiteTex);
  glBindTexture(GL_TEXTURE_2D, whiteTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  // The default minifying filter expects mipmaps. With only level 0 uploaded the texture would be
  // incomplete and would not sample as white.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
  // The projection looks down negative z, while the meshes stand at z = 30. Flipping z puts them
  // in front of the camera.
  const Matrix4x4 view = Matrix4x4::Scale(Vector3(1, 1, -1));
  // The cast makes this a float division, about 1.78; in integers 1280 / 720 would be 1.
  const Matrix4x4 vp = Matrix4x4::Perspective(60.0f, static_cast<float>(kWidth) / kHeight, 0.3f, 1000.0f) * view;
  std::vector<Matrix4x4> placements;
  // Matrices are built up front, so their trigonometry is not part of the timed frame.
  for (int i = 0; i < kMeshes; ++i) placements.push_back(Placement(i));
  // Sets all the state it relies on at each call, so a frame does not depend on what was bound
  // before it.
  auto frame = [&] {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0.192f, 0.302f, 0.475f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glUseProgram(program);
    // Without transposing, GL reads 16 consecutive floats column by column, so the matrix must be
    // laid out that way from m00 on.
    glUniformMatrix4fv(vpLoc, 1, GL_FALSE, &vp.m00);
    glUniform4f(st, 1, 1, 0, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, whiteTex);
    glBindVertexArray(vao);
    for (int i = 0; i < kMeshes; ++i) {
      const Color c = Tint(i);
      glUniformMatrix4fv(o2w, 1, GL_FALSE, &placements[static_cast<std::size_t>(i)].m00);
      glUniform4f(color, c.r, c.g, c.b, c.a);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
    }
    // Blocks until GL has carried out the commands; otherwise the loop would time little more than
    // queueing them.
    glFinish();
  };
  frame();
  for (auto _ : state) frame();
  state.counters["draws"] = kMeshes;
  // The GL objects are deleted while eng, declared first, is still alive.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  glDeleteRenderbuffers(1, &depth);
  glDeleteTextures(1, &tex);
  glDeleteTextures(1, &whiteTex);
  glDeleteBuffers(1, &vbo);
  glDeleteBuffers(1, &ibo);
  glDeleteVertexArrays(1, &vao);
  glDeleteProgram(program);
}
BENCHMARK(BM_DrawMeshes_RawGl)->Unit(benchmark::kMillisecond)->UseRealTime();

// One whole frame of level 1-1 at 1280 x 720 (the device target is 60 frames per second: 16.7 ms).
void BM_Frame_1_1_1280x720(benchmark::State& state) {
  auto eng = MakeEngine(true);
  Screen::SetResolution(kWidth, kHeight, false);
  eng->Start("1-1");
  if (!render::BackendDrawsPixels()) return state.SkipWithError("no OpenGL");
  // Five untimed frames let the level get past its first updates before measuring.
  for (int i = 0; i < 5; ++i) eng->RunFrame(1.0 / 60.0);
  render::FinishDrawing();
  for (auto _ : state) {
    eng->RunFrame(1.0 / 60.0);
    render::FinishDrawing();
  }
  // A rate counter is divided by the elapsed time, so iterations become frames per second: 16.7 ms
  // each reads as about 60.
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Frame_1_1_1280x720)->Unit(benchmark::kMillisecond)->UseRealTime();

// The photo of level 1-1: the main camera rendered into 3840 x 2160, read back, encoded and written.
void BM_Photo_3840x2160_ToPngOnDisk(benchmark::State& state) {
  auto eng = MakeEngine(true);
  eng->Start("1-1");
  if (!render::BackendDrawsPixels()) return state.SkipWithError("no OpenGL");
  for (int i = 0; i < 3; ++i) eng->RunFrame(1.0 / 60.0);
  const Ref<Camera> main = Camera::main();
  if (!main) return state.SkipWithError("no main camera in 1-1");
  const Ref<RenderTexture> target = Object::New<RenderTexture>(3840, 2160, 24);
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "stuntbike-bench-photo.png";
  std::size_t bytes = 0;
  for (auto _ : state) {
    // The camera gets the large target for this one render and is then detached from it.
    main->set_targetTexture(target);
    main->Render();
    main->set_targetTexture({});
    // ReadPixels takes its pixels from the active render texture, so this must come before it.
    RenderTexture::set_active(target);
    Ref<Texture2D> photo = Object::New<Texture2D>(3840, 2160, TextureFormat::RGB24, false);
    photo->ReadPixels(Rect(0, 0, 3840, 2160), 0, 0, false);
    const std::vector<std::uint8_t> png = photo->EncodeToPNG();
    // The temporary stream closes at the end of this statement, so handing the file to the system
    // is part of the timed iteration. Each pass overwrites the same file.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    bytes = png.size();
    // Each texture holds 3840 x 2160 x 3 bytes, about 24.9 MB, so it is destroyed within the
    // iteration rather than left to pile up.
    Object::DestroyImmediate(photo);
  }
  state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Photo_3840x2160_ToPngOnDisk)->Unit(benchmark::kMillisecond)->UseRealTime();

// The game's photo of 1-1's photo spot: the rider entering the trigger (pose, flash, render into 3840 x 2160,
// shutter) and the share (read back, PNG in the temporary cache, share sheet).
void BM_Photo_TriggerToPngOnDisk(benchmark::State& state) {
  auto eng = MakeEngine(true);
  eng->Start("1-1");
  if (!render::BackendDrawsPixels()) return state.SkipWithError("no OpenGL");
  for (int i = 0; i < 3; ++i) eng->RunFrame(1.0 / 60.0);
  const Ref<PhotoTrigger> spot = FindComponent<PhotoTrigger>("PhotoSpot");
  const Ref<PhotoCapture> photo = FindComponent<PhotoCapture>(texts::objects::kPhotoCamera);
  // The collider is looked up by its path, the bike's root name and body name joined by a slash.
  const Ref<BoxCollider> rider = FindComponent<BoxCollider>(std::string(texts::objects::kBikeRoot) + "/" +
                                                            std::string(texts::objects::kBikeBody));
  if (!spot || !photo || !rider) return state.SkipWithError("1-1 has no photo spot");
  for (auto _ : state) {
    // The trigger handler is called directly, so no physics step is needed to bring the rider into
    // the zone.
    spot->OnTriggerEnter(*rider);
    photo->SharePhoto();
    render::FinishDrawing();
  }
  // Read after the loop, from the file the last share left behind. file_size throws if there is
  // none.
  state.counters["png_bytes"] = static_cast<double>(std::filesystem::file_size(PhotoCapture::PhotoPath()));
}
BENCHMARK(BM_Photo_TriggerToPngOnDisk)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

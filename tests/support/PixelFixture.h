#pragma once
// Tests that look at real pixels: the OpenGL backend on the software rasteriser (Mesa's llvmpipe), with
// the shipped shader programs of data/assets/shaders.
#include <string>

#include <gtest/gtest.h>

#include "engine/Render.h"
#include "support/EngineFixture.h"

namespace engine::test {

class PixelFixture : public EngineFixture {
protected:
  PixelFixture() { renderBackend = "gl"; }
  void SetUp() override {
    EngineFixture::SetUp();
    if (!render::BackendDrawsPixels()) {
      AllowErrors();
      GTEST_SKIP() << "no OpenGL 3.3 context on this machine: " << render::BackendName();
    }
  }

  // A w x h camera target; the camera at the origin looks down +z.
  Ref<Camera> MakeCamera(int w, int h, std::string name = "Camera") {
    Ref<Camera> cam = Spawn<Camera>(std::move(name));
    cam->set_targetTexture(Object::New<RenderTexture>(w, h, 24));
    cam->set_clearFlags(CameraClearFlags::SolidColor);
    cam->set_backgroundColor(Color(0.0f, 0.0f, 0.0f, 1.0f));
    cam->set_nearClipPlane(0.1f);
    cam->set_farClipPlane(100.0f);
    return cam;
  }

  // A square of side 2 in the object's x-y plane, facing -z (towards a camera in front of it).
  static Ref<Mesh> Quad(Color color = Color::white()) {
    Ref<Mesh> m = Object::New<Mesh>();
    m->set_vertices({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}});
    m->set_uv({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    m->set_colors({color, color, color, color});
    m->set_normals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
    m->set_triangles({0, 1, 2, 0, 2, 3});
    return m;
  }

  static Ref<Material> ShaderMaterial(const std::string& shader, Color color = Color::white()) {
    Ref<Shader> s = Shader::Find(shader);
    EXPECT_TRUE(s) << "no shader " << shader;
    Ref<Material> m = Object::New<Material>(s);
    m->set_color(color);
    return m;
  }

  Ref<MeshRenderer> MakeQuadObject(std::string name, Vector3 position, Ref<Material> material, float size = 1.0f) {
    Ref<GameObject> go = Spawn(std::move(name));
    go->transform().set_position(position);
    go->transform().set_localScale(Vector3(size, size, size));
    go->AddComponent<MeshFilter>()->set_sharedMesh(Quad());
    Ref<MeshRenderer> r = go->AddComponent<MeshRenderer>();
    r->set_sharedMaterial(material);
    return r;
  }

  static Color Pixel(Ref<Camera> cam, int x, int y) { return cam->targetTexture()->GetPixel(x, y); }
};

inline ::testing::AssertionResult ColorNear(Color actual, Color expected, float tolerance = 2.5f / 255.0f) {
  if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
      std::abs(actual.b - expected.b) <= tolerance && std::abs(actual.a - expected.a) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "colour " << actual.ToString() << " is not near " << expected.ToString();
}

}  // namespace engine::test

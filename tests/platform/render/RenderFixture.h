/*
 * Gives render tests a ready camera and simple cubes to look at. Both helpers spawn into the scene
 * of EngineFixture, so the objects take part in the next Step().
 */
#pragma once
#include "engine/Render.h"
#include "support/EngineFixture.h"

namespace engine::test {

class RenderFixture : public EngineFixture {
protected:

  // A camera at the origin looking down +z into a 200 x 100 render texture.
  Ref<Camera> MakeCamera(std::string name = "Camera", float fov = 90.0f) {
    Ref<Camera> cam = Spawn<Camera>(std::move(name));
    // The target is twice as wide as it is high, so the view is wider than the vertical field of
    // view. The planes below keep depths 1 to 11.
    cam->set_targetTexture(Object::New<RenderTexture>(200, 100, 24));
    cam->set_fieldOfView(fov);
    cam->set_nearClipPlane(1.0f);
    cam->set_farClipPlane(11.0f);
    return cam;
  }

  Ref<MeshRenderer> MakeCube(std::string name, Vector3 position, Ref<Material> material = {}) {
    Ref<GameObject> go = Spawn(std::move(name));
    go->transform().set_position(position);
    Ref<Mesh> mesh = Object::New<Mesh>();
    // One triangle is enough: its corners include both extremes, (-0.5, -0.5, -0.5) and (0.5, 0.5,
    // 0.5), so the vertices span a unit cube for culling.
    mesh->set_vertices({{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}});
    mesh->set_triangles({0, 1, 2});
    go->AddComponent<MeshFilter>()->set_sharedMesh(mesh);
    Ref<MeshRenderer> r = go->AddComponent<MeshRenderer>();
    // Without a given material each cube gets a new one, so two such cubes do not share a
    // material.
    r->set_sharedMaterial(material ? material : Object::New<Material>(Ref<Shader>()));
    return r;
  }
};

}  // namespace engine::test

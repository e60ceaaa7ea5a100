#pragma once
#include <array>
#include <vector>

#include "engine/Color.h"
#include "engine/MonoBehaviour.h"
#include "engine/Vector.h"

namespace engine {
class Mesh;
}

namespace engine::ui {

struct UIVertex {
  Vector3 position{0.0f, 0.0f, 0.0f};
  Vector3 normal{0.0f, 0.0f, -1.0f};
  Vector4 tangent{1.0f, 0.0f, 0.0f, -1.0f};
  Color32 color{255, 255, 255, 255};
  Vector2 uv0{0.0f, 0.0f}, uv1{0.0f, 0.0f}, uv2{0.0f, 0.0f}, uv3{0.0f, 0.0f};
  static UIVertex simpleVert() { return UIVertex{}; }
};

class VertexHelper {
public:
  int currentVertCount() const { return static_cast<int>(vertices_.size()); }
  int currentIndexCount() const { return static_cast<int>(indices_.size()); }
  // IndexOutOfRange outside [0, currentVertCount).
  void PopulateUIVertex(UIVertex& vertex, int i) const;
  void SetUIVertex(const UIVertex& vertex, int i);
  void AddVert(const UIVertex& v) { vertices_.push_back(v); }
  void AddVert(Vector3 position, Color32 color, Vector2 uv0);
  // ArgumentError when an index is negative; indices may name vertices added later.
  void AddTriangle(int a, int b, int c);
  void AddUIVertexQuad(const std::array<UIVertex, 4>& quad);
  void Clear() {
    vertices_.clear();
    indices_.clear();
  }
  void FillMesh(Mesh& mesh) const;

  const std::vector<UIVertex>& vertices() const { return vertices_; }
  const std::vector<int>& indices() const { return indices_; }
  std::vector<UIVertex> TakeVertices() { return std::move(vertices_); }
  std::vector<int> TakeIndices() { return std::move(indices_); }
  // Exchanges storage with a mesh's: the helper keeps the other buffers for its next use.
  void Swap(std::vector<UIVertex>& vertices, std::vector<int>& indices) {
    vertices_.swap(vertices);
    indices_.swap(indices);
  }

private:
  std::vector<UIVertex> vertices_;
  std::vector<int> indices_;
};

struct IMeshModifier {
  virtual ~IMeshModifier() = default;
  virtual void ModifyMesh(VertexHelper& vh) = 0;
};

// Game mesh effects derive from this; the owning graphic is marked dirty when the effect is toggled.
class BaseMeshEffect : public MonoBehaviour, public IMeshModifier {
public:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine::ui

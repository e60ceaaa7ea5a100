/*
 * Holds the backend that draws no triangles and the switch that decides which backend is in use.
 * SelectBackend sets the active pointer, settling on the null backend when OpenGL cannot be had,
 * and ActiveBackend hands it out; before the first selection callers get the null one. One
 * function-local static owns both backends, so switching back and forth destroys neither.
 */
#include <cstdlib>

#include "RenderBackend.h"
#include "RenderState.h"
#include "engine/Log.h"

namespace engine::render::detail {

namespace {

class NullBackend final : public Backend {
public:
  std::string name() const override { return "null (no drawing; pixels on the CPU)"; }
  bool drawsPixels() const override { return false; }

  void BeginCamera(const CameraPass& pass) override {
    if (pass.clearColor) pass.target->Clear(pass.color);
  }

  void DrawAll(const CameraPass&, std::span<const DrawRecord* const>) override {}

  // Nearest sampling when the sizes differ.
  void Blit(Texture* src, RenderTexture& dst, Material*, int) override {
    if (!src) return;
    const int sw = src->width(), sh = src->height(), dw = dst.width(), dh = dst.height();
    if (!src->hasPixels() || src == &dst) return;
    for (int y = 0; y < dh; ++y) {
      // Maps the centre of a target pixel to a source row in integers: with sh 4 and dh 2, y 0
      // gives 1 * 4 / 4 = 1 and y 1 gives 3 * 4 / 4 = 3.
      const int sy = sh == dh ? y : static_cast<int>((static_cast<long long>(y) * 2 + 1) * sh / (2LL * dh));
      for (int x = 0; x < dw; ++x) {
        const int sx = sw == dw ? x : static_cast<int>((static_cast<long long>(x) * 2 + 1) * sw / (2LL * dw));
        dst.WriteRawPixel(x, y, src->RawPixel(sx, sy));
      }
    }
  }
};

struct Backends {
  std::unique_ptr<Backend> null = MakeNullBackend();
  std::unique_ptr<Backend> gl;
  bool glTried = false;
  std::string glReason;
  Backend* active = nullptr;
};

Backends& All() {
  static Backends b;
  return b;
}

}  // namespace

std::unique_ptr<Backend> MakeNullBackend() { return std::make_unique<NullBackend>(); }

Backend& ActiveBackend() {
  Backends& b = All();
  return b.active ? *b.active : *b.null;
}

std::string SelectBackend(const std::string& which) {
  Backends& b = All();
  if (b.active) b.active->ResetResources();
  b.active = b.null.get();
  if (which == "null") return b.null->name();
  // Creation is tried once; a failure and its reason are kept for later calls.
  if (!b.glTried) {
    b.glTried = true;
    b.gl = MakeGlBackend(b.glReason);
  }
  if (b.gl) {
    b.active = b.gl.get();
    b.gl->ResetResources();
    return b.gl->name();
  }
  if (which == "gl") Debug::LogError("render: the OpenGL backend is not available (" + b.glReason + "); drawing nothing");
  return b.null->name() + ", OpenGL unavailable: " + b.glReason;
}

}  // namespace engine::render::detail

#pragma once
// Textures keep their pixels on the CPU, row 0 at the bottom: 8-bit RGBA for 8-bit formats, float RGBA
// for float formats.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Object.h"
#include "engine/Rect.h"

namespace engine {

enum class TextureFormat { Alpha8 = 1, RGB24 = 3, RGBA32 = 4, ARGB32 = 5, RGBAHalf = 17, RGBAFloat = 20 };
enum class RenderTextureFormat { ARGB32 = 0, Depth = 1, ARGBHalf = 2, Default = 7, ARGBFloat = 11, R8 = 16 };
enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrapMode { Repeat = 0, Clamp = 1, Mirror = 2, MirrorOnce = 3 };

class Texture : public Object {
public:
  int width() const { return width_; }
  int height() const { return height_; }
  FilterMode filterMode() const { return filterMode_; }
  void set_filterMode(FilterMode mode) { filterMode_ = mode; }
  TextureWrapMode wrapMode() const { return wrapMode_; }
  void set_wrapMode(TextureWrapMode mode) { wrapMode_ = mode; }
  int anisoLevel() const { return anisoLevel_; }
  void set_anisoLevel(int level) { anisoLevel_ = level; }
  Vector2 texelSize() const;

  // CPU pixel access without the readable check (engine internals, blits, tests).
  bool hasPixels() const { return !bytes_.empty() || !floats_.empty(); }
  bool isFloatStorage() const { return floatStorage_; }
  Color RawPixel(int x, int y) const;  // clamped to the edges
  void WriteRawPixel(int x, int y, Color c);
  // Cameras clear their target every frame; the fill is applied only when a pixel is next touched.
  void FillRaw(Color c);
  const std::vector<Color32>& rawBytes() const {
    ApplyPendingFill();
    return bytes_;
  }

  // Drawing backends keep a GPU copy. The revision grows with every write here; a backend that drew into
  // its copy marks it newer, and the next access here first reads the pixels back through the reader.
  std::uint64_t pixelRevision() const { return revision_; }
  bool gpuCopyNewer() const { return gpuNewer_; }
  void MarkGpuCopyNewer() const { gpuNewer_ = true; }
  bool fillPending() const { return fillPending_; }
  Color pendingFillColor() const { return pendingFill_; }
  // The reader's answer: width * height pixels, row 0 first; the revision stays.
  void StoreGpuPixels(std::span<const Color32> pixels) const;
  void StoreGpuPixels(std::span<const Color> pixels) const;
  using GpuReader = void (*)(const Texture&);
  static void SetGpuReader(GpuReader reader);

protected:
  Texture() = default;
  Texture(const Texture&) = default;
  // Sizes the pixel store (width, height at least 1) and fills it.
  void Allocate(int width, int height, bool floatStorage, Color fill);
  void DropPixels();
  virtual Color StoreFilter(Color c) const { return c; }  // format rules on write (RGB24 alpha 1)

  int width_ = 0, height_ = 0;

private:
  void ApplyPendingFill() const;  // also reads a newer GPU copy back
  void Changed();

  mutable std::vector<Color32> bytes_;
  mutable std::vector<Color> floats_;
  mutable bool fillPending_ = false;
  mutable bool gpuNewer_ = false;
  std::uint64_t revision_ = 0;
  Color pendingFill_;
  bool floatStorage_ = false;
  FilterMode filterMode_ = FilterMode::Bilinear;
  TextureWrapMode wrapMode_ = TextureWrapMode::Repeat;
  int anisoLevel_ = 1;
};

class RenderTexture;

class Texture2D : public Texture {
public:
  Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = true);

  TextureFormat format() const { return format_; }
  int mipmapCount() const { return mipChain_ ? mipCount_ : 1; }
  // Import setting: an unreadable texture refuses pixel reads with ArgumentError.
  bool isReadable() const { return readable_; }
  void set_isReadable(bool readable) { readable_ = readable; }

  Color GetPixel(int x, int y) const;  // outside the texture: clamped or repeated by the wrap mode
  Color GetPixelBilinear(float u, float v) const;
  std::vector<Color> GetPixels() const;
  std::vector<Color> GetPixels(int x, int y, int blockWidth, int blockHeight) const;
  std::vector<Color32> GetPixels32() const;
  void SetPixel(int x, int y, Color color);  // outside the texture: ignored
  void SetPixels(std::span<const Color> colors);  // ArgumentError unless width*height entries
  void SetPixels(int x, int y, int blockWidth, int blockHeight, std::span<const Color> colors);
  void SetPixels32(std::span<const Color32> colors);
  void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);
  int applyCount() const { return applyCount_; }
  bool Reinitialize(int width, int height);
  bool Resize(int width, int height) { return Reinitialize(width, height); }

  // Copies from RenderTexture::active() (the screen buffer when null); a source rectangle outside the
  // source is clipped with an error log.
  void ReadPixels(Rect source, int destX, int destY, bool recalculateMipMaps = true);

  // 8-bit RGB for RGB24, RGBA otherwise; top row first so that the picture comes out upright; no time chunk.
  std::vector<std::uint8_t> EncodeToPNG() const;
  // Decodes a PNG into RGBA32 at the PNG's size; false (texture unchanged) when the data is not a PNG.
  bool LoadImage(std::span<const std::uint8_t> data, bool markNonReadable = false);

  static Ref<Texture2D> whiteTexture();
  static Ref<Texture2D> blackTexture();

protected:
  Object* CloneObject() const override { return new Texture2D(*this); }
  Color StoreFilter(Color c) const override;

private:
  Texture2D(const Texture2D&) = default;
  void CheckReadable(const char* what) const;
  TextureFormat format_;
  bool mipChain_;
  int mipCount_ = 1;
  bool readable_ = true;
  int applyCount_ = 0;
};

class RenderTexture : public Texture {
public:
  RenderTexture(int width, int height, int depth, RenderTextureFormat format = RenderTextureFormat::Default);

  int depth() const { return depth_; }
  void set_depth(int depth) { depth_ = depth; }
  RenderTextureFormat format() const { return format_; }
  void set_width(int width);    // only while not created; else an error log
  void set_height(int height);
  bool useMipMap() const { return useMipMap_; }
  void set_useMipMap(bool value) { useMipMap_ = value; }

  bool Create();  // allocates and fills with (0, 0, 0, 0); true when created
  void Release();  // drops the pixels
  bool IsCreated() const { return hasPixels(); }
  // Creates the pixels when missing (a render or blit into a released texture).
  void EnsureCreated();

  // CPU pixel access (tests, the null backend).
  Color GetPixel(int x, int y) { EnsureCreated(); return RawPixel(x, y); }
  void SetPixel(int x, int y, Color c) { EnsureCreated(); WriteRawPixel(x, y, c); }
  void Clear(Color c) { EnsureCreated(); FillRaw(c); }

  static Ref<RenderTexture> active();  // null: the screen buffer
  static void set_active(Ref<RenderTexture> texture);
  // Reuses a released temporary of the same size, depth and format; else makes one.
  static Ref<RenderTexture> GetTemporary(int width, int height, int depth = 0,
                                         RenderTextureFormat format = RenderTextureFormat::Default);
  static void ReleaseTemporary(Ref<RenderTexture> texture);

  // The screen buffer: a CPU texture of the screen size, resized when the screen changes.
  static RenderTexture& screenBuffer();

private:
  int depth_;
  RenderTextureFormat format_;
  bool useMipMap_ = false;
};

}  // namespace engine

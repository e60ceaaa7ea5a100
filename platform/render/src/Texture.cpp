#include "engine/Texture.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>

#include <png.h>

#include "RenderState.h"
#include "engine/Application.h"
#include "engine/Errors.h"
#include "engine/Log.h"

namespace engine {

namespace {

bool IsFloatFormat(TextureFormat f) { return f == TextureFormat::RGBAHalf || f == TextureFormat::RGBAFloat; }
bool IsFloatFormat(RenderTextureFormat f) {
  return f == RenderTextureFormat::ARGBHalf || f == RenderTextureFormat::ARGBFloat;
}

int Wrap(int i, int size, TextureWrapMode mode) {
  if (mode == TextureWrapMode::Repeat) {
    const int m = i % size;
    return m < 0 ? m + size : m;
  }
  return std::clamp(i, 0, size - 1);
}

Texture::GpuReader gpuReader = nullptr;

}  // namespace

void Texture::SetGpuReader(GpuReader reader) { gpuReader = reader; }

void Texture::Changed() {
  static std::uint64_t counter = 0;
  revision_ = ++counter;
}

void Texture::StoreGpuPixels(std::span<const Color32> pixels) const {
  gpuNewer_ = false;
  fillPending_ = false;
  if (floatStorage_) {
    for (std::size_t i = 0; i < floats_.size() && i < pixels.size(); ++i) floats_[i] = static_cast<Color>(pixels[i]);
  } else {
    std::copy_n(pixels.begin(), std::min(pixels.size(), bytes_.size()), bytes_.begin());
  }
}

void Texture::StoreGpuPixels(std::span<const Color> pixels) const {
  gpuNewer_ = false;
  fillPending_ = false;
  if (floatStorage_) {
    std::copy_n(pixels.begin(), std::min(pixels.size(), floats_.size()), floats_.begin());
  } else {
    for (std::size_t i = 0; i < bytes_.size() && i < pixels.size(); ++i) bytes_[i] = Color32(pixels[i]);
  }
}

void Texture::Allocate(int width, int height, bool floatStorage, Color fill) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  floatStorage_ = floatStorage;
  const std::size_t n = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  fillPending_ = false;
  gpuNewer_ = false;
  Changed();
  bytes_.clear();
  floats_.clear();
  if (floatStorage_) {
    floats_.assign(n, fill);
  } else {
    bytes_.assign(n, Color32(fill));
  }
}

void Texture::DropPixels() {
  fillPending_ = false;
  gpuNewer_ = false;
  Changed();
  bytes_.clear();
  bytes_.shrink_to_fit();
  floats_.clear();
  floats_.shrink_to_fit();
}

Vector2 Texture::texelSize() const {
  return {1.0f / static_cast<float>(std::max(1, width_)), 1.0f / static_cast<float>(std::max(1, height_))};
}

Color Texture::RawPixel(int x, int y) const {
  if (!hasPixels()) return Color::clear();
  ApplyPendingFill();
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
  return floatStorage_ ? floats_[i] : static_cast<Color>(bytes_[i]);
}

void Texture::WriteRawPixel(int x, int y, Color c) {
  if (!hasPixels() || x < 0 || y < 0 || x >= width_ || y >= height_) return;
  ApplyPendingFill();
  const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
  c = StoreFilter(c);
  Changed();
  if (floatStorage_) {
    floats_[i] = c;
  } else {
    bytes_[i] = Color32(c);
  }
}

void Texture::FillRaw(Color c) {
  pendingFill_ = StoreFilter(c);
  fillPending_ = true;
  gpuNewer_ = false;
  Changed();
}

void Texture::ApplyPendingFill() const {
  if (gpuNewer_ && gpuReader && hasPixels()) gpuReader(*this);
  gpuNewer_ = false;
  if (!fillPending_) return;
  fillPending_ = false;
  if (floatStorage_) {
    std::fill(floats_.begin(), floats_.end(), pendingFill_);
  } else {
    std::fill(bytes_.begin(), bytes_.end(), Color32(pendingFill_));
  }
}

// ---- Texture2D

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain)
    : format_(format), mipChain_(mipChain) {
  if (width <= 0 || height <= 0)
    throw ArgumentError("Texture2D: width and height must be positive, got " + std::to_string(width) + " x " +
                        std::to_string(height));
  Allocate(width, height, IsFloatFormat(format), StoreFilter(Color(0.804f, 0.804f, 0.804f, 1.0f)));
  mipCount_ = 1 + static_cast<int>(std::floor(std::log2(static_cast<double>(std::max(width, height)))));
}

Color Texture2D::StoreFilter(Color c) const {
  if (format_ == TextureFormat::RGB24) c.a = 1.0f;
  if (format_ == TextureFormat::Alpha8) c = Color(1.0f, 1.0f, 1.0f, c.a);
  return c;
}

void Texture2D::CheckReadable(const char* what) const {
  if (!readable_)
    throw ArgumentError(std::string("Texture '") + name() + "' is not readable (" + what + ")");
}

Color Texture2D::GetPixel(int x, int y) const {
  CheckReadable("GetPixel");
  return RawPixel(Wrap(x, width_, wrapMode()), Wrap(y, height_, wrapMode()));
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
  CheckReadable("GetPixelBilinear");
  const float fx = u * static_cast<float>(width_) - 0.5f, fy = v * static_cast<float>(height_) - 0.5f;
  const float x0f = std::floor(fx), y0f = std::floor(fy);
  const float tx = fx - x0f, ty = fy - y0f;
  const int x0 = static_cast<int>(x0f), y0 = static_cast<int>(y0f);
  auto at = [&](int x, int y) { return RawPixel(Wrap(x, width_, wrapMode()), Wrap(y, height_, wrapMode())); };
  const Color bottom = Color::LerpUnclamped(at(x0, y0), at(x0 + 1, y0), tx);
  const Color top = Color::LerpUnclamped(at(x0, y0 + 1), at(x0 + 1, y0 + 1), tx);
  return Color::LerpUnclamped(bottom, top, ty);
}

std::vector<Color> Texture2D::GetPixels() const { return GetPixels(0, 0, width_, height_); }

std::vector<Color> Texture2D::GetPixels(int x, int y, int blockWidth, int blockHeight) const {
  CheckReadable("GetPixels");
  if (blockWidth < 0 || blockHeight < 0 || x < 0 || y < 0 || x + blockWidth > width_ || y + blockHeight > height_)
    throw ArgumentError("GetPixels: block (" + std::to_string(x) + ", " + std::to_string(y) + ", " +
                        std::to_string(blockWidth) + ", " + std::to_string(blockHeight) + ") is outside the texture");
  std::vector<Color> out;
  out.reserve(static_cast<std::size_t>(blockWidth) * static_cast<std::size_t>(blockHeight));
  for (int j = 0; j < blockHeight; ++j)
    for (int i = 0; i < blockWidth; ++i) out.push_back(RawPixel(x + i, y + j));
  return out;
}

std::vector<Color32> Texture2D::GetPixels32() const {
  CheckReadable("GetPixels32");
  if (!isFloatStorage()) return rawBytes();
  std::vector<Color32> out;
  out.reserve(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) out.emplace_back(RawPixel(x, y));
  return out;
}

void Texture2D::SetPixel(int x, int y, Color color) {
  CheckReadable("SetPixel");
  WriteRawPixel(x, y, color);
}

void Texture2D::SetPixels(std::span<const Color> colors) { SetPixels(0, 0, width_, height_, colors); }

void Texture2D::SetPixels(int x, int y, int blockWidth, int blockHeight, std::span<const Color> colors) {
  CheckReadable("SetPixels");
  if (blockWidth < 0 || blockHeight < 0 || x < 0 || y < 0 || x + blockWidth > width_ || y + blockHeight > height_)
    throw ArgumentError("SetPixels: block is outside the texture");
  const std::size_t need = static_cast<std::size_t>(blockWidth) * static_cast<std::size_t>(blockHeight);
  if (colors.size() != need)
    throw ArgumentError("SetPixels: expected " + std::to_string(need) + " colors, got " + std::to_string(colors.size()));
  std::size_t k = 0;
  for (int j = 0; j < blockHeight; ++j)
    for (int i = 0; i < blockWidth; ++i) WriteRawPixel(x + i, y + j, colors[k++]);
}

void Texture2D::SetPixels32(std::span<const Color32> colors) {
  CheckReadable("SetPixels32");
  const std::size_t need = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  if (colors.size() != need)
    throw ArgumentError("SetPixels32: expected " + std::to_string(need) + " colors, got " +
                        std::to_string(colors.size()));
  std::size_t k = 0;
  for (int j = 0; j < height_; ++j)
    for (int i = 0; i < width_; ++i) WriteRawPixel(i, j, colors[k++]);
}

void Texture2D::Apply(bool, bool makeNoLongerReadable) {
  ++applyCount_;
  if (makeNoLongerReadable) readable_ = false;
}

bool Texture2D::Reinitialize(int width, int height) {
  if (width <= 0 || height <= 0) {
    Debug::LogError("Texture2D.Reinitialize: invalid size " + std::to_string(width) + " x " + std::to_string(height));
    return false;
  }
  Allocate(width, height, IsFloatFormat(format_), Color::clear());
  return true;
}

void Texture2D::ReadPixels(Rect source, int destX, int destY, bool) {
  CheckReadable("ReadPixels");
  RenderTexture* src = RenderTexture::active().get();
  if (!src) src = &RenderTexture::screenBuffer();
  src->EnsureCreated();
  const int x0 = static_cast<int>(std::floor(source.x)), y0 = static_cast<int>(std::floor(source.y));
  const int w = static_cast<int>(std::floor(source.width)), h = static_cast<int>(std::floor(source.height));
  const int cx0 = std::max(0, x0), cy0 = std::max(0, y0);
  const int cx1 = std::min(src->width(), x0 + w), cy1 = std::min(src->height(), y0 + h);
  if (cx0 != x0 || cy0 != y0 || cx1 != x0 + w || cy1 != y0 + h)
    Debug::LogError("ReadPixels: the rectangle (" + std::to_string(x0) + ", " + std::to_string(y0) + ", " +
                    std::to_string(w) + ", " + std::to_string(h) + ") is outside the source of " +
                    std::to_string(src->width()) + " x " + std::to_string(src->height()) + "; clipped");
  for (int y = cy0; y < cy1; ++y)
    for (int x = cx0; x < cx1; ++x) WriteRawPixel(destX + (x - x0), destY + (y - y0), src->RawPixel(x, y));
}

namespace {

struct PngWriteBuffer {
  std::vector<std::uint8_t>* out;
};

void PngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* buffer = static_cast<PngWriteBuffer*>(png_get_io_ptr(png));
  buffer->out->insert(buffer->out->end(), data, data + length);
}

void PngFlush(png_structp) {}

struct PngReadBuffer {
  std::span<const std::uint8_t> data;
  std::size_t offset = 0;
};

void PngRead(png_structp png, png_bytep out, png_size_t length) {
  auto* buffer = static_cast<PngReadBuffer*>(png_get_io_ptr(png));
  if (buffer->offset + length > buffer->data.size()) png_error(png, "truncated PNG data");
  std::memcpy(out, buffer->data.data() + buffer->offset, length);
  buffer->offset += length;
}

void PngWarning(png_structp, png_const_charp) {}

[[noreturn]] void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

}  // namespace

std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
  CheckReadable("EncodeToPNG");
  std::vector<std::uint8_t> out;
  const bool rgb = format_ == TextureFormat::RGB24;
  const int channels = rgb ? 3 : 4;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (!png) return out;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return out;
  }
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width_) * static_cast<std::size_t>(channels));
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    Debug::LogError("EncodeToPNG failed for texture '" + name() + "'");
    return {};
  }
  PngWriteBuffer buffer{&out};
  png_set_write_fn(png, &buffer, PngWrite, PngFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width_), static_cast<png_uint_32>(height_), 8,
               rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Photos are large and shared at once: the fastest zlib level with the one filter that suits
  // photographs, instead of trying every filter on every row.
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_compression_buffer_size(png, 1 << 18);
  out.reserve(row.size() * static_cast<std::size_t>(height_) / 4);
  png_write_info(png, info);
  const bool bytes = !isFloatStorage();
  for (int y = height_ - 1; y >= 0; --y) {
    std::uint8_t* p = row.data();
    if (bytes) {
      const Color32* src = rawBytes().data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
      if (rgb) {
        for (int x = 0; x < width_; ++x, p += 3) {
          p[0] = src[x].r;
          p[1] = src[x].g;
          p[2] = src[x].b;
        }
      } else {
        for (int x = 0; x < width_; ++x, p += 4) {
          p[0] = src[x].r;
          p[1] = src[x].g;
          p[2] = src[x].b;
          p[3] = src[x].a;
        }
      }
    } else {
      for (int x = 0; x < width_; ++x) {
        const Color32 c(RawPixel(x, y));
        *p++ = c.r;
        *p++ = c.g;
        *p++ = c.b;
        if (!rgb) *p++ = c.a;
      }
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

bool Texture2D::LoadImage(std::span<const std::uint8_t> data, bool markNonReadable) {
  if (data.size() < 8 || png_sig_cmp(data.data(), 0, 8) != 0) {
    Debug::LogError("LoadImage: the data is not a PNG image");
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  std::vector<std::uint8_t> pixels;
  std::vector<png_bytep> rows;
  png_uint_32 w = 0, h = 0;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    Debug::LogError("LoadImage: the PNG data is corrupt");
    return false;
  }
  PngReadBuffer buffer{data, 0};
  png_set_read_fn(png, &buffer, PngRead);
  png_read_info(png, info);
  w = png_get_image_width(png, info);
  h = png_get_image_height(png, info);
  if (w == 0 || h == 0 || w > 16384 || h > 16384) png_error(png, "unsupported PNG size");
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<std::size_t>(w) * 4) png_error(png, "unexpected PNG layout");
  pixels.resize(static_cast<std::size_t>(w) * h * 4);
  rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels.data() + static_cast<std::size_t>(y) * w * 4;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);

  format_ = TextureFormat::RGBA32;
  Allocate(static_cast<int>(w), static_cast<int>(h), false, Color::clear());
  for (png_uint_32 y = 0; y < h; ++y) {
    const std::uint8_t* p = rows[y];
    const int ty = static_cast<int>(h - 1 - y);
    for (png_uint_32 x = 0; x < w; ++x, p += 4)
      WriteRawPixel(static_cast<int>(x), ty, Color32(p[0], p[1], p[2], p[3]));
  }
  readable_ = !markNonReadable;
  return true;
}

Ref<Texture2D> Texture2D::whiteTexture() {
  auto& s = render::detail::S();
  if (!s.white) {
    s.white = Object::New<Texture2D>(4, 4, TextureFormat::RGBA32, false);
    s.white->set_name("DefaultWhite");
    s.white->FillRaw(Color::white());
  }
  return s.white;
}

Ref<Texture2D> Texture2D::blackTexture() {
  auto& s = render::detail::S();
  if (!s.black) {
    s.black = Object::New<Texture2D>(4, 4, TextureFormat::RGBA32, false);
    s.black->set_name("DefaultBlack");
    s.black->FillRaw(Color::black());
  }
  return s.black;
}

// ---- RenderTexture

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format)
    : depth_(depth), format_(format) {
  if (width <= 0 || height <= 0)
    throw ArgumentError("RenderTexture: width and height must be positive, got " + std::to_string(width) + " x " +
                        std::to_string(height));
  width_ = width;
  height_ = height;
  Create();
}

void RenderTexture::set_width(int width) {
  if (IsCreated()) return Debug::LogError("RenderTexture: cannot set the width of a created texture");
  if (width > 0) width_ = width;
}

void RenderTexture::set_height(int height) {
  if (IsCreated()) return Debug::LogError("RenderTexture: cannot set the height of a created texture");
  if (height > 0) height_ = height;
}

bool RenderTexture::Create() {
  Allocate(width_, height_, IsFloatFormat(format_), Color::clear());
  return true;
}

void RenderTexture::Release() { DropPixels(); }

void RenderTexture::EnsureCreated() {
  if (!IsCreated()) Create();
}

Ref<RenderTexture> RenderTexture::active() { return render::detail::S().active; }
void RenderTexture::set_active(Ref<RenderTexture> texture) { render::detail::S().active = texture; }

Ref<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depth, RenderTextureFormat format) {
  auto& temps = render::detail::S().temporaries;
  std::erase_if(temps, [](const render::detail::TemporaryTexture& t) { return !t.texture; });
  for (auto& t : temps) {
    RenderTexture& rt = *t.texture;
    if (!t.inUse && rt.width() == width && rt.height() == height && rt.depth() == depth && rt.format() == format) {
      t.inUse = true;
      rt.EnsureCreated();
      return t.texture;
    }
  }
  Ref<RenderTexture> rt = Object::New<RenderTexture>(width, height, depth, format);
  rt->set_name("TempBuffer " + std::to_string(temps.size() + 1));
  temps.push_back({rt, true});
  return rt;
}

void RenderTexture::ReleaseTemporary(Ref<RenderTexture> texture) {
  if (!texture) return;
  for (auto& t : render::detail::S().temporaries) {
    if (t.texture == texture) {
      t.inUse = false;
      return;
    }
  }
  Debug::LogError("ReleaseTemporary: '" + texture->name() + "' was not made by GetTemporary");
}

RenderTexture& RenderTexture::screenBuffer() {
  auto& s = render::detail::S();
  const int w = std::max(1, Screen::width()), h = std::max(1, Screen::height());
  if (!s.screen || s.screen->width() != w || s.screen->height() != h) {
    s.screen = Object::New<RenderTexture>(w, h, 24, RenderTextureFormat::ARGB32);
    s.screen->set_name("Screen");
  }
  return *s.screen;
}

}  // namespace engine

/*
 * Copies the main camera's picture into a temporary texture, encodes it as PNG, and writes it
 * under a temporary name before renaming it to the requested one.
 */
#include "app/Screenshot.h"

#include <fstream>

#include "engine/Render.h"

bool WriteScreenshot(const std::filesystem::path& file, std::string& error) {
  using namespace engine;
  const Ref<Camera> main = Camera::main();
  const Ref<RenderTexture> source = main ? main->targetTexture() : Ref<RenderTexture>();
  RenderTexture& picture = source ? *source : RenderTexture::screenBuffer();
  const Ref<RenderTexture> previous = RenderTexture::active();
  // ReadPixels reads the active target, so the source is made active for the copy and the earlier
  // target is put back afterwards. A null source stands for the screen.
  RenderTexture::set_active(source);
  Ref<Texture2D> copy = Object::New<Texture2D>(picture.width(), picture.height(), TextureFormat::RGB24, false);
  copy->ReadPixels(Rect(0.0f, 0.0f, static_cast<float>(picture.width()), static_cast<float>(picture.height())), 0, 0);
  RenderTexture::set_active(previous);
  const std::vector<std::uint8_t> png = copy->EncodeToPNG();
  Object::DestroyImmediate(copy);
  if (png.empty()) {
    error = "the picture could not be encoded";
    return false;
  }
  const std::filesystem::path tmp = file.string() + ".tmp";
  {
    // The stream has its own block so that it is closed before the rename.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out || !out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()))) {
      error = "cannot write " + file.string();
      std::error_code ec;
      std::filesystem::remove(tmp, ec);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    // The message is built first because remove overwrites ec.
    error = "cannot write " + file.string() + ": " + ec.message();
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

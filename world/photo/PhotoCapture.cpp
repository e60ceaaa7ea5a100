/*
 * Renders a camera into a texture and shares the result as a PNG. PhotoTrigger has the pose baked
 * and then calls TakePhoto, which redraws the texture; SharePhoto reads back whatever was rendered
 * last, encodes it, writes it to the temporary cache and passes the path to the share sheet. Start
 * creates the texture, so it must come before both, and OnDestroy releases it.
 */
#include "world/photo/PhotoCapture.h"

#include <fstream>
#include <string>
#include <system_error>

#include "bike/BikeState.h"
#include "core/GameManager.h"
#include "core/GameTexts.h"
#include "engine/Application.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "ui/ScreenFlash.h"
#include "world/photo/PoseBaker.h"
#include "world/photo/ShareSheet.h"

namespace {

// Through a file beside the target, so that a failed write leaves no half photo under the shared name.
bool WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
  // The error_code overloads report filesystem failures without throwing, so the caller learns of
  // them from the result and the error text.
  std::error_code ec;
  if (!std::filesystem::is_directory(path.parent_path(), ec)) {
    error = "the temporary cache folder " + path.parent_path().string() + " does not exist";
    return false;
  }
  std::filesystem::path partial = path;
  partial += ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes buffered bytes, so a full disk may only show up here; the stream is tested
    // afterwards for that reason.
    if (out) out.close();
    if (!out) {
      error = "cannot write " + partial.string();
      std::filesystem::remove(partial, ec);
      return false;
    }
  }
  // Both names lie in the same folder, so this is a plain rename that replaces an earlier photo.
  std::filesystem::rename(partial, path, ec);
  if (ec) {
    // The message is built first because the remove below overwrites ec.
    error = "cannot replace " + path.string() + ": " + ec.message();
    std::filesystem::remove(partial, ec);
    return false;
  }
  return true;
}

}  // namespace

void PhotoCapture::Start() {
  // The leading :: names the class, which the member of the same name hides here.
  ScreenFlash = engine::Object::FindObjectOfType<::ScreenFlash>();
  State = engine::FindComponent<BikeState>(texts::objects::kBikeRoot);
  PhotoTexture = engine::Object::New<engine::RenderTexture>(kWidth, kHeight, 16, engine::RenderTextureFormat::Default);
  PhotoCamera = GetComponent<engine::Camera>();
  // Camera and preview material use the same texture, so each render also updates the preview.
  if (PhotoCamera) PhotoCamera->set_targetTexture(PhotoTexture);
  if (PreviewMaterial) PreviewMaterial->set_mainTexture(PhotoTexture);
  // The texture holds the photo set's view from the start of the level.
  if (PhotoCamera) PhotoCamera->Render();
}

void PhotoCapture::TakePhoto() {
  if (ScreenFlash) ScreenFlash->FlashOn();
  if (PhotoCamera) PhotoCamera->Render();
  if (State) {
    State->PhotoTakenThisJump = true;
    State->PhotoTakenThisRun = true;
  }
  auto game = GameManager::Instance();
  if (game && game->EffectsSoundOn && ShutterSource && ShutterClip) ShutterSource->PlayOneShot(ShutterClip);
}

// One fixed name, so each newly shared photo replaces the previous file.
std::filesystem::path PhotoCapture::PhotoPath() {
  return engine::Application::temporaryCachePath() / std::string(texts::resources::kPhotoFile);
}

void PhotoCapture::SharePhoto() {
  if (!PhotoTexture) return;
  // At 3 bytes per pixel this is about 24.9 MB, which is why it is destroyed right after encoding.
  // The PNG bytes are held separately.
  auto texture = engine::Object::New<engine::Texture2D>(kWidth, kHeight, engine::TextureFormat::RGB24, false);
  ReadRenderTexture(PhotoTexture, texture);
  const std::vector<std::uint8_t> png = texture->EncodeToPNG();
  engine::Object::DestroyImmediate(engine::Ref<engine::Object>(texture));
  const std::filesystem::path path = PhotoPath();
  std::string error;
  // Sharing after a failed write would present an earlier photo as this one.
  if (!WriteFile(path, png, error)) {
    engine::Debug::LogError(std::string(texts::logs::kPhotoNotWritten) + path.string() + ": " + error);
    return;
  }
  ShareSheet sheet;
  sheet.AddFile(path.string().c_str(), nullptr).Share();
}

engine::Ref<engine::Texture2D> PhotoCapture::ReadRenderTexture(engine::Ref<engine::RenderTexture> source,
                                                               engine::Ref<engine::Texture2D> texture) {
  // ReadPixels copies from the active render texture, so the source has to be made active first.
  // The target must be at least as large as the source.
  engine::RenderTexture::set_active(source);
  texture->ReadPixels(engine::Rect(0.0f, 0.0f, static_cast<float>(source->width()), static_cast<float>(source->height())), 0, 0);
  texture->Apply();
  return texture;
}

void PhotoCapture::Release() {
  // Frees the texture's graphics memory; the reference itself stays set.
  if (PhotoTexture) PhotoTexture->Release();
}

void PhotoCapture::OnDestroy() { Release(); }

void PhotoCapture::Reflect(engine::TypeBuilder<PhotoCapture>& type) {
  type.Field("PreviewMaterial", &PhotoCapture::PreviewMaterial)
      .Field("ShutterSource", &PhotoCapture::ShutterSource)
      .Field("ShutterClip", &PhotoCapture::ShutterClip)
      .Method("TakePhoto", &PhotoCapture::TakePhoto)
      .Method("SharePhoto", &PhotoCapture::SharePhoto);
}

void PhotoTrigger::Start() { Baker = engine::FindComponent<PoseBaker>(texts::objects::kBikeRoot); }

void PhotoTrigger::OnTriggerEnter(engine::Collider& other) {
  if (!other.CompareTag(texts::tags::kPlayer)) return;
  // The bake comes first because TakePhoto renders immediately and would otherwise show the
  // previous pose.
  if (Baker) Baker->Bake();
  if (Photo) Photo->TakePhoto();
}

engine::Coroutine PhotoTrigger::TakeAtEndOfFrame() {
  // Resumes once the frame has been updated and drawn, so the bake sees the pose the frame ended
  // with.
  co_yield engine::WaitForEndOfFrame{};
  if (Baker) Baker->Bake();
  if (Photo) Photo->TakePhoto();
}

void PhotoTrigger::Reflect(engine::TypeBuilder<PhotoTrigger>& type) {
  type.Field("Photo", &PhotoTrigger::Photo).CoroutineMethod("TakeAtEndOfFrame", &PhotoTrigger::TakeAtEndOfFrame);
}

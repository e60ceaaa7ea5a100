#pragma once
#include <filesystem>

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Coroutine.h"
#include "engine/Material.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/Texture.h"

class BikeState;
class PoseBaker;
class ScreenFlash;

// On the photo camera: renders the photo set into a 3840 x 2160 texture, and shares it as a PNG.
class PhotoCapture : public engine::MonoBehaviour {
public:
  static constexpr int kWidth = 3840, kHeight = 2160;

  engine::Ref<engine::RenderTexture> PhotoTexture;
  engine::Ref<engine::Camera> PhotoCamera;
  engine::Ref<engine::Material> PreviewMaterial;
  engine::Ref<BikeState> State;
  engine::Ref<::ScreenFlash> ScreenFlash;
  engine::Ref<engine::AudioSource> ShutterSource;
  engine::Ref<engine::AudioClip> ShutterClip;

  void Start() override;
  void OnDestroy() override;

  void TakePhoto();
  void SharePhoto();
  void Release();

  static std::filesystem::path PhotoPath();
  static engine::Ref<engine::Texture2D> ReadRenderTexture(engine::Ref<engine::RenderTexture> source,
                                                          engine::Ref<engine::Texture2D> texture);

  static void Reflect(engine::TypeBuilder<PhotoCapture>& type);
};

// The trigger volume of a photo spot: the player passing through it poses the model and takes a photo.
class PhotoTrigger : public engine::MonoBehaviour {
public:
  engine::Ref<PhotoCapture> Photo;
  engine::Ref<PoseBaker> Baker;

  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
  engine::Coroutine TakeAtEndOfFrame();

  static void Reflect(engine::TypeBuilder<PhotoTrigger>& type);
};

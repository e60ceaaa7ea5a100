/*
 * Follows a photo from the shutter or trigger to the PNG in the cache folder and on to the share
 * sheet, and checks the posing of the models in the photo scene. The fixture builds the flash, a
 * camera that does not render by itself and the capture component, then steps once so that the
 * photo texture exists before a test begins. TakePhoto renders into that texture and marks the
 * run, and SharePhoto writes it to disk and presents the file. Results are read from the state
 * flags, the audio and share records and the file itself.
 */
#include <filesystem>
#include <fstream>

#include "EffectsFixture.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/Services.h"
#include "engine/ShareSheet.h"
#include "engine/ui/Graphic.h"
#include "ui/ScreenFlash.h"
#include "world/photo/PhotoCapture.h"
#include "world/photo/PoseBaker.h"
#include "world/photo/ShareSheet.h"

using engine::Vector3;
namespace services = engine::services;

namespace {

// The PNG header of a file: width, height and colour type (2 is RGB without alpha).
struct PngHeader {
  bool valid = false;
  std::uint32_t width = 0, height = 0;
  int bitDepth = 0, colorType = -1;
};

// Reads the first 26 bytes: the signature, the length and name of the first chunk, then width at
// 16, height at 20, bit depth at 24 and colour type at 25. A missing or short file leaves zeros in
// the buffer and valid at false, so check valid before trusting the other fields.
PngHeader ReadHeader(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char b[26] = {};
  in.read(reinterpret_cast<char*>(b), sizeof b);
  PngHeader h;
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  h.valid = in.gcount() == 26 && std::equal(kSignature, kSignature + 8, b) && std::string(b + 12, b + 16) == "IHDR";
  // PNG numbers have the high byte first: 00 00 0F 00 is 15 x 256 = 3840. The bytes are widened to
  // unsigned 32 bits before the shift, since a high byte shifted as a signed int could overflow.
  auto be = [&](int at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
  };
  h.width = be(16);
  h.height = be(20);
  h.bitDepth = b[24];
  h.colorType = b[25];
  return h;
}

class PhotoCaptureTest : public EffectsFixture {
protected:
  // The base runs first because Source() needs the bike root, and the step comes last so that the
  // capture component starts with its fields filled in.
  void SetUp() override {
    EffectsFixture::SetUp();
    auto flashGo = Spawn("Flash");
    flashImage = flashGo->AddComponent<engine::ui::Image>();
    auto flash = flashGo->AddComponent<ScreenFlash>();
    flash->secondImage = Spawn("Second", engine::Ref<engine::Transform>(&flashGo->transform()))->AddComponent<engine::ui::Image>();
    auto cameraGo = Spawn(std::string(texts::objects::kPhotoCamera));
    camera = cameraGo->AddComponent<engine::Camera>();
    // A disabled camera is skipped by the normal frame rendering, so its picture changes when the
    // capture code renders it.
    camera->set_enabled(false);
    camera->set_clearFlags(engine::CameraClearFlags::SolidColor);
    camera->set_backgroundColor(engine::Color(0.2f, 0.4f, 0.6f, 1.0f));
    photo = cameraGo->AddComponent<PhotoCapture>();
    // No shader is needed, as the material is used just to carry the preview texture.
    photo->PreviewMaterial = engine::Object::New<engine::Material>(engine::Ref<engine::Shader>());
    photo->ShutterSource = Source();
    photo->ShutterClip = Clip("shutter", 0.3f);
    Step();
  }

  engine::Ref<engine::ui::Image> flashImage;
  engine::Ref<engine::Camera> camera;
  engine::Ref<PhotoCapture> photo;
};

TEST_F(PhotoCaptureTest, ThePhotoTextureIs3840x2160AndShownByThePreview) {
  ASSERT_TRUE(photo->PhotoTexture);
  EXPECT_EQ(photo->PhotoTexture->width(), 3840);
  EXPECT_EQ(photo->PhotoTexture->height(), 2160);
  EXPECT_EQ(photo->PhotoTexture->depth(), 16);
  // Camera, preview material and capture component hold the same texture, so a new render shows in
  // the preview without a copy.
  EXPECT_EQ(camera->targetTexture(), photo->PhotoTexture);
  EXPECT_EQ(photo->PreviewMaterial->mainTexture(), engine::Ref<engine::Texture>(photo->PhotoTexture));
}

TEST_F(PhotoCaptureTest, TakingAPhotoFlashesRendersMarksTheRunAndClicks) {
  photo->TakePhoto();
  EXPECT_TRUE(flashImage->enabled());
  EXPECT_TRUE(state->PhotoTakenThisJump);
  EXPECT_TRUE(state->PhotoTakenThisRun);
  EXPECT_EQ(OneShots("shutter"), 1);
  game->EffectsSoundOn = false;
  photo->TakePhoto();
  // The recorder still holds the click of the first photo, so an unchanged count means the second
  // was silent.
  EXPECT_EQ(OneShots("shutter"), 1) << "no shutter with sound effects off";
  state->ResetState();
  EXPECT_FALSE(state->PhotoTakenThisRun);
}

TEST_F(PhotoCaptureTest, SharingWritesA3840x2160RgbPngAndHandsItToTheSheetByIdiom) {
  for (auto [idiom, popover] : {std::pair{services::Idiom::Phone, false}, std::pair{services::Idiom::Pad, true}}) {
    services::SetIdiom(idiom);
    // The record keeps growing over both rounds, so the new entry is counted from here.
    const std::size_t before = services::ShareSheet::record().size();
    photo->SharePhoto();
    const std::filesystem::path file = engine::Application::temporaryCachePath() / "photo.png";
    const PngHeader h = ReadHeader(file);
    EXPECT_TRUE(h.valid);
    EXPECT_EQ(h.width, 3840u);
    EXPECT_EQ(h.height, 2160u);
    EXPECT_EQ(h.bitDepth, 8);
    EXPECT_EQ(h.colorType, 2) << "24-bit RGB without alpha";
    ASSERT_EQ(services::ShareSheet::record().size(), before + 1);
    const services::SharePresentation& p = services::ShareSheet::record().back();
    ASSERT_EQ(p.items.size(), 1u) << "a photo alone is a single image item";
    EXPECT_EQ(p.items[0].kind, services::ShareItemKind::Image);
    EXPECT_EQ(p.items[0].value, file.string());
    EXPECT_TRUE(p.subject.empty());
    EXPECT_EQ(p.popover, popover);
    // The anchor matters to the popover alone: the middle of the width and a quarter of the
    // height.
    if (popover) {
      EXPECT_FLOAT_EQ(p.anchorX, static_cast<float>(engine::Screen::width()) / 2.0f);
      EXPECT_FLOAT_EQ(p.anchorY, static_cast<float>(engine::Screen::height()) / 4.0f);
    }
  }
  // Removes the forced idiom, which would otherwise carry over into later tests.
  services::SetIdiom(std::nullopt);
}

TEST_F(PhotoCaptureTest, TheSharedPictureIsTheLatestRender) {
  // Changed after the set-up step, so red in the file can come only from a render made after this
  // line.
  camera->set_backgroundColor(engine::Color(1.0f, 0.0f, 0.0f, 1.0f));
  photo->TakePhoto();
  photo->SharePhoto();
  auto picture = engine::Object::New<engine::Texture2D>(1, 1);
  std::ifstream in(PhotoCapture::PhotoPath(), std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Loading replaces the 1 x 1 size with that of the file, which makes pixel (100, 100) valid. The
  // scene is plain background, so the exact spot does not matter.
  ASSERT_TRUE(picture->LoadImage(bytes));
  const engine::Color c = picture->GetPixel(100, 100);
  EXPECT_NEAR(c.r, 1.0f, 0.01f);
  EXPECT_NEAR(c.g, 0.0f, 0.01f);
}

TEST_F(PhotoCaptureTest, AFailedWriteSharesNothingAndSaysSo) {
  // The first share succeeds, so an earlier photo has been presented and the count to compare with
  // is not zero.
  photo->SharePhoto();
  const std::size_t shared = services::ShareSheet::record().size();
  // The cache folder is gone: the earlier photo must not be presented as this one.
  std::filesystem::remove_all(engine::Application::temporaryCachePath());
  ExpectErrors(1);
  photo->SharePhoto();
  EXPECT_EQ(services::ShareSheet::record().size(), shared);
  EXPECT_EQ(log().Count(engine::LogLevel::Error), 1);
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, PhotoCapture::PhotoPath().string())) << "the error names the path";
}

TEST_F(PhotoCaptureTest, TheTriggerTakesAPhotoForEveryPlayerEntry) {
  auto spot = Spawn<PhotoTrigger>("PhotoSpot");
  spot->Photo = photo;
  auto player = Spawn("Rider");
  player->set_tag(std::string(texts::tags::kPlayer));
  auto playerCollider = player->AddComponent<engine::BoxCollider>();
  auto other = Spawn("Ball")->AddComponent<engine::BoxCollider>();
  Step();
  // The handler is called directly, so the colliders need not overlap. Two entries in a row
  // without an exit give two photos.
  spot->OnTriggerEnter(*other);
  EXPECT_FALSE(state->PhotoTakenThisRun) << "only the player takes photos";
  spot->OnTriggerEnter(*playerCollider);
  spot->OnTriggerEnter(*playerCollider);
  EXPECT_TRUE(state->PhotoTakenThisRun);
  EXPECT_EQ(OneShots("shutter"), 2);
}

TEST_F(PhotoCaptureTest, ScalingAboutAPivotKeepsThePivotInPlace) {
  auto holder = Spawn("Holder");
  holder->transform().set_position(Vector3(1, 0, 0));
  // The pivot gets a parent of its own, so that the test can tell whether scaling leaves it
  // attached where it was.
  auto parent = Spawn("PivotParent");
  auto pivot = Spawn("Pivot", engine::Ref<engine::Transform>(&parent->transform()));
  pivot->transform().set_position(Vector3(5, 2, 0));
  PoseBaker::ScaleAround(holder->transform(), pivot->transform(), Vector3(2, 2, 2));
  EXPECT_EQ(holder->transform().localScale(), Vector3(2, 2, 2));
  EXPECT_NEAR((pivot->transform().position() - Vector3(5, 2, 0)).magnitude(), 0.0f, 1e-4f);
  EXPECT_EQ(pivot->transform().parent().get(), &parent->transform()) << "the pivot gets its parent back";
  EXPECT_NEAR(holder->transform().position().x, -3.0f, 1e-4f) << "(1 - 5) x 2 + 5";
}

TEST_F(PhotoCaptureTest, BakingPosesTheHolderModelsAtTheSources) {
  // The baker is given no reference to the holder or its two models, so they must carry these
  // object names to be found.
  auto holder = Spawn(std::string(texts::objects::kPhotoHolder));
  auto riderModel = Spawn(std::string(texts::objects::kPhotoRider), engine::Ref<engine::Transform>(&holder->transform()));
  riderModel->AddComponent<engine::MeshFilter>();
  auto bikeModel = Spawn(std::string(texts::objects::kPhotoBike), engine::Ref<engine::Transform>(&holder->transform()));
  bikeModel->AddComponent<engine::MeshFilter>();
  auto source = Spawn("RiderSource");
  source->transform().set_position(Vector3(0, 1, 10));
  auto pivot = Spawn("Pivot");
  pivot->transform().set_position(Vector3(0, 0, 10));
  auto baker = root->AddComponent<PoseBaker>();
  baker->FirstSkin = Spawn("Skin")->AddComponent<engine::SkinnedMeshRenderer>();
  baker->FirstSource = engine::Ref<engine::Transform>(&source->transform());
  baker->SecondSource = engine::Ref<engine::Transform>(&source->transform());
  baker->Pivot = engine::Ref<engine::Transform>(&pivot->transform());
  // Lets the start code run with all fields set before Bake() is called.
  Step();
  baker->Bake();
  // The rider model shows the very mesh the baker keeps in FirstMesh, not a copy.
  EXPECT_EQ(riderModel->GetComponent<engine::MeshFilter>()->sharedMesh(), baker->FirstMesh);
  EXPECT_EQ(holder->transform().localScale(), Vector3(2, 2, 2));
  // At (0, 1, 10), doubled about (0, 0, 10) and lifted by 1.
  EXPECT_NEAR((riderModel->transform().position() - Vector3(0, 3, 10)).magnitude(), 0.0f, 1e-4f);
}

TEST_F(PhotoCaptureTest, TheShareBuilderHandsOverFilesSubjectAndTextAndRefusesNothingToShare) {
  // The one expected error is the file that does not exist; sharing nothing logs a warning, which
  // is not counted here.
  ExpectErrors(1);
  ShareSheet empty;
  empty.Share();
  EXPECT_TRUE(log().Contains(engine::LogLevel::Warning, "ShareSheet: nothing to share"));
  EXPECT_TRUE(services::ShareSheet::record().empty());

  ShareSheet sheet;
  // Null and empty arguments change nothing: the subject stays "Look", the target stays empty, and
  // the missing file is not added to the list.
  sheet.SetSubject("Look").SetSubject(nullptr).SetText("").SetText("My jump").SetTarget("", "x").AddFile("/no/such/file");
  EXPECT_EQ(sheet.Subject, "Look");
  EXPECT_TRUE(sheet.TargetFirst.empty());
  EXPECT_TRUE(sheet.Files.empty());
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "ShareSheet: file not found: /no/such/file"));
  const std::filesystem::path file = tempDir / "note.txt";
  // The unnamed stream closes at the end of this statement, so the text is on disk before AddFile
  // looks for it.
  std::ofstream(file) << "not a picture";
  sheet.AddFile(file.string().c_str(), "text/plain").Share();
  ASSERT_EQ(services::ShareSheet::record().size(), 1u);
  const services::SharePresentation& p = services::ShareSheet::record().back();
  // The subject travels beside the items, so text and file make two.
  ASSERT_EQ(p.items.size(), 2u);
  EXPECT_EQ(p.items[0].kind, services::ShareItemKind::Text) << "the text comes first";
  EXPECT_EQ(p.items[0].value, "My jump");
  EXPECT_EQ(p.items[1].kind, services::ShareItemKind::File) << "a file that is no image is a file item";
  EXPECT_EQ(p.subject, "Look");
}

}  // namespace

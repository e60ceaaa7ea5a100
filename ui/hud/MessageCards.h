#pragma once
#include "core/UnlockMessage.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

namespace engine {
class AudioClip;
class AudioSource;
class TMP_Text;
namespace ui {
class CanvasGroup;
class Image;
class RectTransform;
}  // namespace ui
}  // namespace engine
class LevelMenuController;
class PanelTween;
class UITweenGroup;

// The animated unlock card of the in-level menu: title, one or two pages and up to two pictures.
// Showing a record stores its flag, which both opens what it names and marks it seen.
class MessageCardAnimated : public engine::MonoBehaviour {
public:
  engine::Ref<LevelMenuController> LevelMenu;
  engine::Ref<PanelTween> PanelA, PanelB, PanelC;
  engine::Ref<engine::TMP_Text> TitleText;
  engine::Ref<engine::ui::Image> Picture, SecondPicture;
  engine::Ref<engine::TMP_Text> BodyText, SecondText;
  engine::Ref<engine::ui::CanvasGroup> NextGroup, CloseGroup;
  engine::Ref<engine::ui::RectTransform> RectA, RectB, RectC, RectD, RectE;
  engine::Ref<engine::ui::Image> FillImageA, FillImageB;
  engine::Ref<engine::AudioSource> Audio;
  engine::Ref<engine::AudioClip> ShowClip, CloseClip;
  bool HasPicture = false;
  bool HasSecondPage = false;
  // Set by the turn: a second tap during the cross-fade would move the text another 200 units.
  bool SecondPageShown = false;

  void Start() override;
  void Show(int index);
  void ShowSecondPage();
  void Close();

  static void Reflect(engine::TypeBuilder<MessageCardAnimated>& type);
};

// The simpler card: its pages are numbered steps of a tween group.
class MessageCard : public engine::MonoBehaviour {
public:
  engine::Ref<LevelMenuController> LevelMenu;
  engine::Ref<engine::TMP_Text> TitleText, BodyText, SecondText;
  engine::Ref<engine::ui::Image> Picture;
  engine::Ref<UITweenGroup> Steps;
  UnlockMessage Shown;
  bool HasPicture = false;
  bool HasSecondPage = false;

  void Start() override;
  void Show(int index);
  void NextPage();
  void Hide();
  void Close();

  static void Reflect(engine::TypeBuilder<MessageCard>& type);

private:
  void PlayPage(int withPictureTwoPages, int withPictureOnePage, int withoutPicture);
};

// The record at index, or null with an error naming the card and the index.
const UnlockMessage* FindUnlockMessage(std::string_view card, int index);

/*
 * Fills and plays two kinds of unlock card from the message records held by the GameManager. Both
 * look a record up by index through FindUnlockMessage, write its texts and pictures, store its
 * flag and then start their tweens; an index without a record leaves the card as it was. One card
 * moves and fades its elements itself, the other picks numbered steps of a tween group. Show has
 * to come before a page turn, because it sets the picture and page flags the turn reads. Closing a
 * card also starts the level menu's results.
 */
#include "ui/hud/MessageCards.h"

#include <string>

#include "core/GameManager.h"
#include "core/GameTexts.h"
#include "core/PrefsBool.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "engine/Strings.h"
#include "engine/TMP_Text.h"
#include "engine/tween/UiShortcuts.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "ui/LevelMenuController.h"
#include "ui/tween/PanelTween.h"

namespace {

// Names come from scene data: the resource loader refuses any that would leave the resource root.
engine::Ref<engine::Sprite> CardPicture(const std::string& name) {
  return engine::Resources::Load<engine::Sprite>(std::string(texts::resources::kCardPictures) + name);
}

void MoveY(engine::ui::RectTransform& rect, float y, float duration) { engine::tween::DOAnchorPosY(rect, y, duration); }

}  // namespace

// A missing GameManager counts as zero records, so it takes the same error path as a bad index.
// With 5 records, 0 to 4 are valid, while -1 and 5 log and return null. The pointer leads into the
// Messages list itself and must not be kept past a change of that list.
const UnlockMessage* FindUnlockMessage(std::string_view card, int index) {
  engine::Ref<GameManager> game = GameManager::Instance();
  const std::size_t count = game ? game->Messages.size() : 0;
  if (index < 0 || static_cast<std::size_t>(index) >= count) {
    engine::Debug::LogError(std::string(card) + std::string(texts::logs::kNoUnlockMessage) + std::to_string(index) + " (" +
                            std::to_string(count) + " records)");
    return nullptr;
  }
  return &game->Messages[static_cast<std::size_t>(index)];
}

// The level menu is found by object name rather than through a reflected field; Close relies on
// it.
void MessageCardAnimated::Start() { LevelMenu = engine::FindComponent<LevelMenuController>(texts::objects::kLevelMenu); }

// Puts back whatever an earlier showing moved, faded or switched off, then plays the card in, so
// one object can serve many records.
void MessageCardAnimated::Show(int index) {
  const UnlockMessage* found = FindUnlockMessage("MessageCardAnimated", index);
  if (!found) return;
  const UnlockMessage& message = *found;

  TitleText->set_text(engine::text::ToUpperInvariant(message.title));
  BodyText->set_text(message.body);
  SecondText->set_text(message.buttonText);
  if (message.imageName.empty()) {
    HasPicture = false;
    Picture->set_enabled(false);
    SecondPicture->set_enabled(false);
  } else {
    HasPicture = true;
    Picture->set_enabled(true);
    SecondPicture->set_enabled(true);
    Picture->set_sprite(CardPicture(message.imageName));
  }
  if (!message.secondImageName.empty()) {
    HasPicture = true;
    SecondPicture->set_sprite(CardPicture(message.secondImageName));
  }
  // The button text is also what SecondText shows, so a record without it makes a one-page card.
  HasSecondPage = !message.buttonText.empty();
  SecondPageShown = false;

  FillImageA->set_fillAmount(0.0f);
  FillImageB->set_fillAmount(0.0f);
  engine::tween::DOFade(*FillImageA, 1.0f, 0.0f);
  engine::tween::DOFade(*FillImageB, 1.0f, 0.0f);
  CloseGroup->set_alpha(1.0f);
  NextGroup->set_alpha(1.0f);
  // A fade of zero duration sets the start state at once: first page opaque, second page
  // transparent, ready for the cross-fade.
  engine::tween::DOFade(*Picture, 1.0f, 0.0f);
  engine::tween::DOFade(*SecondPicture, 0.0f, 0.0f);
  engine::tween::DOFade(*BodyText, 1.0f, 0.0f);
  engine::tween::DOFade(*SecondText, 0.0f, 0.0f);

  PrefsBool::SetBool(message.key, true);

  PanelA->PlayStep(0);
  PanelB->PlayStep(0);
  PanelC->PlayStep(0);

  // These heights are absolute, so they also undo the 200 units that ShowSecondPage added to
  // RectA, RectC and RectE. RectA, for example, starts at -56 with a picture and at 100 without
  // one.
  MoveY(*RectE, HasPicture ? -254.0f : -113.0f, 0.0f);
  MoveY(*RectD, HasPicture ? -254.0f : -113.0f, 0.0f);
  MoveY(*RectA, HasPicture ? -56.0f : 100.0f, 0.0f);
  MoveY(*RectB, HasPicture ? -56.0f : 100.0f, 0.0f);
  MoveY(*RectC, 144.0f, 0.0f);

  // A two-page card starts with NextGroup alone; CloseGroup stays inactive at alpha 0 until the
  // turn brings it in.
  if (HasSecondPage) {
    CloseGroup->set_alpha(0.0f);
    CloseGroup->gameObject()->SetActive(false);
    NextGroup->gameObject()->SetActive(true);
  } else {
    NextGroup->set_alpha(0.0f);
    NextGroup->gameObject()->SetActive(false);
    CloseGroup->gameObject()->SetActive(true);
  }
  Audio->PlayOneShot(ShowClip);
}

// Moves are relative to the current position, so they suit both layouts: RectA goes from -56 to
// 144 with a picture and from 100 to 300 without.
void MessageCardAnimated::ShowSecondPage() {
  if (SecondPageShown) return;
  SecondPageShown = true;
  constexpr float kTurn = 0.3f;
  if (HasPicture) {
    engine::tween::DOFade(*Picture, 0.0f, kTurn);
    MoveY(*RectC, RectC->anchoredPosition().y + 200.0f, kTurn);
    engine::tween::DOFade(*SecondPicture, 1.0f, kTurn);
  }
  engine::tween::DOFade(*FillImageB, 0.0f, kTurn);
  engine::tween::DOFade(*BodyText, 0.0f, kTurn);
  MoveY(*RectA, RectA->anchoredPosition().y + 200.0f, kTurn);
  engine::tween::DOFade(*SecondText, 1.0f, kTurn);
  // The callback holds its own reference and tests it, and it switches the group off after the
  // fade, since doing so now would make it vanish without one.
  engine::Ref<engine::GameObject> next = NextGroup->gameObject();
  engine::tween::DOFade(*NextGroup, 0.0f, kTurn).OnComplete([next] {
    if (next) next->SetActive(false);
  });
  MoveY(*RectE, RectE->anchoredPosition().y + 200.0f, kTurn);
  // Activated before its fade starts, because an inactive group would not be seen fading in.
  CloseGroup->gameObject()->SetActive(true);
  engine::tween::DOFade(*CloseGroup, 1.0f, kTurn);
}

// StartResults is called right after the panels are told to play back; nothing here waits for them
// to finish.
void MessageCardAnimated::Close() {
  PanelA->PlayToStart(false, 0.3f, 0.0f);
  PanelB->PlayToStart(false, 0.3f, 0.0f);
  PanelC->PlayToStart(false, 0.3f, 0.0f);
  LevelMenu->StartResults();
  Audio->PlayOneShot(CloseClip);
}

void MessageCardAnimated::Reflect(engine::TypeBuilder<MessageCardAnimated>& type) {
  type.Field("PanelA", &MessageCardAnimated::PanelA)
      .Field("PanelB", &MessageCardAnimated::PanelB)
      .Field("PanelC", &MessageCardAnimated::PanelC)
      .Field("TitleText", &MessageCardAnimated::TitleText)
      .Field("Picture", &MessageCardAnimated::Picture)
      .Field("SecondPicture", &MessageCardAnimated::SecondPicture)
      .Field("BodyText", &MessageCardAnimated::BodyText)
      .Field("SecondText", &MessageCardAnimated::SecondText)
      .Field("NextGroup", &MessageCardAnimated::NextGroup)
      .Field("CloseGroup", &MessageCardAnimated::CloseGroup)
      .Field("RectA", &MessageCardAnimated::RectA)
      .Field("RectB", &MessageCardAnimated::RectB)
      .Field("RectC", &MessageCardAnimated::RectC)
      .Field("RectD", &MessageCardAnimated::RectD)
      .Field("RectE", &MessageCardAnimated::RectE)
      .Field("FillImageA", &MessageCardAnimated::FillImageA)
      .Field("FillImageB", &MessageCardAnimated::FillImageB)
      .Field("Audio", &MessageCardAnimated::Audio)
      .Field("ShowClip", &MessageCardAnimated::ShowClip)
      .Field("CloseClip", &MessageCardAnimated::CloseClip)
      .Method("Show", &MessageCardAnimated::Show)
      .Method("ShowSecondPage", &MessageCardAnimated::ShowSecondPage)
      .Method("Close", &MessageCardAnimated::Close);
}

void MessageCard::Start() { LevelMenu = engine::FindComponent<LevelMenuController>(texts::objects::kLevelMenu); }

// Works on its own copy of the record, and sets the page and picture flags before PlayPage reads
// them.
void MessageCard::Show(int index) {
  const UnlockMessage* found = FindUnlockMessage("MessageCard", index);
  if (!found) return;
  Shown = *found;
  TitleText->set_text(engine::text::ToUpperInvariant(Shown.title));
  BodyText->set_text(engine::text::ToUpperInvariant(Shown.body));
  SecondText->set_text(engine::text::ToUpperInvariant(Shown.buttonText));
  HasPicture = !Shown.imageName.empty();
  if (HasPicture) Picture->set_sprite(CardPicture(Shown.imageName));
  HasSecondPage = !Shown.buttonText.empty();
  PrefsBool::SetBool(Shown.key, true);
  // A card without a picture first has its tweens put on step 0, with empty entries of the group
  // skipped, before step 6 plays.
  if (!HasPicture) {
    for (const engine::Ref<PanelTween>& panel : Steps->Tweens) {
      if (panel) panel->SetStep(0);
    }
  }
  // Steps 1, 4 and 6 show the card; Hide passes 3, 5 and 7 in the same order of card kinds, and
  // step 2 is the page turn.
  PlayPage(1, 4, 6);
}

void MessageCard::NextPage() {
  if (HasSecondPage && HasPicture) {
    Steps->PlayStep(2);
  } else {
    engine::Debug::Log(texts::logs::kCardNoNextPage);
  }
}

void MessageCard::Hide() { PlayPage(3, 5, 7); }

void MessageCard::Close() {
  Hide();
  LevelMenu->StartResults();
}

// Steps by card kind; a second page without a picture has no steps of its own.
void MessageCard::PlayPage(int withPictureTwoPages, int withPictureOnePage, int withoutPicture) {
  // No step is played for this kind, but Show has already written the texts and stored the flag,
  // and Close still starts the results.
  if (HasSecondPage && !HasPicture) {
    engine::Debug::Log(texts::logs::kCardUnsupportedPages);
    return;
  }
  // A second page implies a picture at this point. A one-page card with a picture, for example,
  // shows with step 4 and hides with step 5.
  Steps->PlayStep(HasSecondPage ? withPictureTwoPages : (HasPicture ? withPictureOnePage : withoutPicture));
}

void MessageCard::Reflect(engine::TypeBuilder<MessageCard>& type) {
  type.Field("TitleText", &MessageCard::TitleText)
      .Field("BodyText", &MessageCard::BodyText)
      .Field("SecondText", &MessageCard::SecondText)
      .Field("Picture", &MessageCard::Picture)
      .Field("Steps", &MessageCard::Steps)
      .Method("Show", &MessageCard::Show)
      .Method("NextPage", &MessageCard::NextPage)
      .Method("Hide", &MessageCard::Hide)
      .Method("Close", &MessageCard::Close);
}

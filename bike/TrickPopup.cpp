/*
 * Turns combo events into a HUD text and animates it in and out. OnTrick slides the old label
 * away, takes the next one and hands Show the text from BuildText, so one label can leave while
 * another arrives. Update watches the bike state: once the rider is on the ground with no trick or
 * manual running, it starts a half-second wait that ends in HideLabel. Show sets the shown flag,
 * and both hiding and starting that wait clear it, so a text starts the wait only once.
 */
#include "bike/TrickPopup.h"

#include <cstdlib>

#include "bike/BikeState.h"
#include "bike/ComboScorer.h"
#include "bike/CrashDetector.h"
#include "bike/TrickIds.h"
#include "core/GameTexts.h"
#include "engine/GameObject.h"
#include "engine/Strings.h"
#include "engine/tween/UiShortcuts.h"
#include "engine/ui/RectTransform.h"

namespace {
// The cast is unchecked, so the labels must be UI texts whose transform is a RectTransform.
engine::ui::RectTransform& RectOf(engine::TMP_Text& label) {
  return static_cast<engine::ui::RectTransform&>(label.transform());
}
}  // namespace

void TrickPopup::Awake() {
  currentLabel = labels[0];
  labelIndex = 0;
}

void TrickPopup::Start() {
  auto root = engine::GameObject::Find(texts::objects::kBikeRoot);
  root->GetComponent<ComboScorer>()->onTrick.AddListener(this, &TrickPopup::OnTrick);
  root->GetComponent<CrashDetector>()->onCrash.AddListener(this, &TrickPopup::OnCrash);
  bikeState = root->GetComponent<BikeState>();
}

void TrickPopup::Update() {
  // Opens the next frame's slot for OnTrick; this must come before the early return, or a long
  // trick would keep later texts waiting.
  shownThisFrame = false;
  const BikeState& state = *bikeState;
  if (state.IsTrickAnimating || state.IsManualHeld) return;
  if (!state.IsAirborne && shown) RestartHideTimer();
}

void TrickPopup::OnTrick(TrickSegment step, int closedSteps) {
  if (shownThisFrame) {
    // Only one text is shown per frame. A further event tries again a frame later, and waits once
    // more if another has taken that frame.
    StartCoroutine(DelayedShowRoutine(std::move(step), closedSteps));
    return;
  }
  // A wait left over from the previous text would otherwise hide the new label too early.
  StopCoroutine("ResetAfterRoutine");
  HideLabel();
  currentLabel = NextLabel();
  Show(BuildText(step, closedSteps));
  shownThisFrame = true;
}

void TrickPopup::OnCrash() {
  StopHideTimer();
  HideLabel();
}

void TrickPopup::Hide() { OnCrash(); }

void TrickPopup::StopHideTimer() {
  if (!hideTimerFlag) return;
  hideTimerFlag = false;
  StopCoroutine("ResetAfterRoutine");
}

void TrickPopup::HideLabelOver(float moveSeconds, float fadeSeconds) {
  engine::TMP_Text& label = *currentLabel;
  engine::ui::RectTransform& rect = RectOf(label);
  // The fade runs on the label and the slide on its rect, so both need their tweens killed before
  // new values are set.
  engine::tween::DOTween::Kill(label);
  engine::tween::DOTween::Kill(rect);
  // A move time of zero or less jumps straight to the hidden state, and the fade time is then
  // ignored.
  if (moveSeconds <= 0.0f) {
    rect.set_anchoredPosition(engine::Vector2(rect.anchoredPosition().x, 300.0f));
    label.set_color(hiddenColor);
  } else {
    engine::tween::DOAnchorPosY(rect, 300.0f, moveSeconds);
    engine::tween::DOColor(label, hiddenColor, fadeSeconds);
  }
  shown = false;
}

void TrickPopup::HideLabel() { HideLabelOver(0.4f, 0.2f); }

void TrickPopup::HideNow() {
  // Guards against a call before Awake has picked a label.
  if (currentLabel) HideLabelOver(0.0f, 0.0f);
}

void TrickPopup::Show(const std::string& value) {
  shown = true;
  engine::TMP_Text& label = *currentLabel;
  engine::ui::RectTransform& rect = RectOf(label);
  engine::tween::DOTween::Kill(label);
  engine::tween::DOTween::Kill(rect);
  text = value;
  label.set_text(value);
  // The text enters from below, 175 to 225, and HideLabelOver carries it on upwards to 300. Its x
  // stays as laid out.
  rect.set_anchoredPosition(engine::Vector2(rect.anchoredPosition().x, 175.0f));
  label.set_color(hiddenColor);
  engine::tween::DOAnchorPosY(rect, 225.0f, 0.4f);
  engine::tween::DOColor(label, shownColor, 0.6f);
  StopHideTimer();
}

void TrickPopup::RestartHideTimer() {
  // Cleared first, so that Update does not restart the wait on every grounded frame and push the
  // hiding back for good.
  shown = false;
  StopCoroutine("ResetAfterRoutine");
  StartCoroutine("ResetAfterRoutine");
}

engine::Ref<engine::TMP_Text> TrickPopup::NextLabel() {
  // From index 0 the labels come in the order 0, 1, 2, 3, 0, 1. On wrapping, label 0 is returned
  // at once, so the index moves on to 1.
  if (labelIndex >= 4) {
    labelIndex = 1;
    return labels[0];
  }
  return labels[static_cast<std::size_t>(labelIndex++)];
}

std::string TrickPopup::BuildText(const TrickSegment& step, int closedSteps) {
  namespace p = texts::popup;
  std::string out;
  if (closedSteps >= 1) out += p::kContinuation;
  const int s = step.spins;
  if (s > 0) {
    // Spins are whole turns: 2 gives 720, while -2 gives the left-spin words and then 720.
    out += engine::ToString(s * 360);
    out += p::kPartSeparator;
  } else if (s < 0) {
    out += p::kLeftSpin;
    out += engine::ToString(-s * 360);
    out += p::kPartSeparator;
  }
  const int f = step.flips;
  if (f != 0) {
    // A single flip gets no count word; -3 gives the triple word, a separator and the back flip.
    if (std::abs(f) >= 2) {
      out += FlipWord(f);
      out += p::kPartSeparator;
    }
    out += f > 0 ? p::kFrontFlip : p::kBackFlip;
  }
  const std::vector<int>& ids = step.tricks();
  for (std::size_t i = 0; i < ids.size(); ++i) {
    out += TrickName(ids[i]);
    // Adding 1 to i, rather than subtracting 1 from the size, keeps the unsigned comparison right.
    if (i + 1 < ids.size()) out += p::kNameSeparator;
  }
  return engine::text::ToUpperInvariant(out);
}

std::string_view TrickPopup::FlipWord(int flips) {
  switch (std::abs(flips)) {
    case 0:
    case 1: return texts::popup::kSingle;
    case 2: return texts::popup::kDouble;
    case 3: return texts::popup::kTriple;
    case 4: return texts::popup::kQuadruple;
    default: return texts::popup::kMany;
  }
}

std::string_view TrickPopup::TrickName(int id) {
  // Ids start at 1 and the table at 0, so id 48 reads entry 47. Id 0 and ids past 48 get the
  // fallback name.
  if (id < trick::kFirstId || id > trick::kLastId) return texts::popup::kFallbackName;
  return texts::popup::kTrickNames[static_cast<std::size_t>(id - 1)];
}

engine::Coroutine TrickPopup::ResetAfterRoutine() {
  co_yield engine::WaitForSeconds{0.5f};
  HideLabel();
}

// The step is taken by value because the coroutine outlives the call that started it.
engine::Coroutine TrickPopup::DelayedShowRoutine(TrickSegment step, int closedSteps) {
  co_yield nullptr;
  OnTrick(std::move(step), closedSteps);
}

void TrickPopup::Reflect(engine::TypeBuilder<TrickPopup>& type) {
  // ResetAfterRoutine is started and stopped by its string name, so a rename must change this
  // entry and those calls together.
  type.Field("labels", &TrickPopup::labels)
      .Field("shownColor", &TrickPopup::shownColor)
      .Field("hiddenColor", &TrickPopup::hiddenColor)
      .Method("OnCrash", &TrickPopup::OnCrash)
      .Method("Hide", &TrickPopup::Hide)
      .Method("StopHideTimer", &TrickPopup::StopHideTimer)
      .Method("HideLabel", &TrickPopup::HideLabel)
      .Method("HideNow", &TrickPopup::HideNow)
      .CoroutineMethod("ResetAfterRoutine", &TrickPopup::ResetAfterRoutine);
}

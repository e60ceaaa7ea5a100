/*
 * Publishes the menu, HUD, tutorial and level components to the type registry, so that a class can
 * be found by a string. One function does it in a straight run, with no branches and no state of
 * its own; the registry passed in collects the result. The fields and callable methods of a class
 * are described in its own Reflect, not here. A new component therefore needs its header included,
 * a Register call below and, when it has such members, a Reflect.
 */
#include "ui/UiTypes.h"

#include "engine/ui/Graphic.h"
#include "ui/ColorThemes.h"
#include "ui/HudController.h"
#include "ui/LevelEndScreen.h"
#include "ui/LevelInfoPanel.h"
#include "ui/LevelCard.h"
#include "ui/LevelCarousel.h"
#include "ui/LevelMenuController.h"
#include "ui/BikePaint.h"
#include "ui/Outfits.h"
#include "ui/WorldPanel.h"
#include "ui/MenuNavigator.h"
#include "ui/MotionWidgets.h"
#include "ui/ScreenFlash.h"
#include "ui/ScreenGroups.h"
#include "ui/SmallButtons.h"
#include "ui/hud/HudWidgets.h"
#include "ui/hud/MessageCards.h"
#include "ui/menu/CompletionCounter.h"
#include "ui/menu/LevelButton.h"
#include "ui/menu/MainMenu.h"
#include "ui/menu/SceneLoadButton.h"
#include "ui/tween/LayoutHelpers.h"
#include "ui/tween/MenuCameraRig.h"
#include "ui/tween/QuadGraphic.h"
#include "ui/tween/SettingsSwitches.h"
#include "ui/tween/PanelTween.h"
#include "ui/tween/PanelTweenSet.h"
#include "ui/tween/ScrollSnap.h"
#include "ui/tween/SimpleTweens.h"
#include "ui/tutorial/HoldGauges.h"
#include "ui/tutorial/TutorialHoldGauge.h"

// The strings are spelled exactly like the classes, but the compiler cannot compare the two.
// Renaming a class leaves its string untouched, so data that refers to the old name still matches;
// changing the string is what would break such data.
void RegisterUiTypes(engine::TypeRegistry& registry) {
  registry.Register<HudController>("HudController");
  // No include above is named after this class, so its declaration arrives through one of the
  // other headers. The same holds for PauseMenu and LevelHintPanel further down: an include that
  // seems to have no matching entry may still be needed.
  registry.Register<TutorialController>("TutorialController");

  // Small buttons and scene helpers.
  registry.Register<HoldConfirmButton>("HoldConfirmButton");
  registry.Register<HoldFillButton>("HoldFillButton");
  registry.Register<DelayedInteractable>("DelayedInteractable");
  // Declares neither fields nor a Reflect in its header, so there is nothing but the name to
  // publish for it.
  registry.Register<ButtonLockOnStart>("ButtonLockOnStart");
  registry.Register<ButtonLocker>("ButtonLocker");
  registry.Register<PanelSwitch>("PanelSwitch");
  registry.Register<SceneButtons>("SceneButtons");
  registry.Register<FindByName>("FindByName");
  registry.Register<GameCenterLogin>("GameCenterLogin");
  // Its Start is empty, so the entry adds no behaviour; it keeps the name known for the scene data
  // that still carries the component.
  registry.Register<EmptyComponentC>("EmptyComponentC");

  // The tween kit of the screens.
  RegisterPanelTweenStep(registry);
  // Like the call before it, this passes the whole registry to a free function, so what gets added
  // is not visible in this list. Both calls come ahead of PanelTween and the other tween
  // components; keep them there when adding entries.
  RegisterUITweenValues(registry);
  registry.Register<PanelTween>("PanelTween");
  registry.Register<UITweenGroup>("UITweenGroup");
  registry.Register<PanelTweenSet>("PanelTweenSet");
  registry.Register<SceneTweenPanel>("SceneTweenPanel");
  registry.Register<UISlideIn>("UISlideIn");
  registry.Register<BlinkingText>("BlinkingText");
  registry.Register<IntroTweens>("IntroTweens");
  registry.Register<UIMaterialFade>("UIMaterialFade");
  registry.Register<UISlideTween>("UISlideTween");
  registry.Register<FadeScalePanel>("FadeScalePanel");
  registry.Register<FadePanel>("FadePanel");
  registry.Register<ScrollSnap>("ScrollSnap");

  // Sounds and small HUD widgets.
  registry.Register<UISounds>("UISounds");
  // StartPulse launches PulseRoutine by its name, which the class publishes in its Reflect. That
  // string has to change together with the one in StartPulse.
  registry.Register<PulseToggleButton>("PulseToggleButton");
  // The four colours of this label default to white. Until other values reach them through the
  // reflected fields, on and off differ by their text alone.
  registry.Register<OnOffLabel>("OnOffLabel");
  registry.Register<ScoreCounterText>("ScoreCounterText");
  registry.Register<ShowPanelOnStart>("ShowPanelOnStart");
  registry.Register<LevelHintPanel>("LevelHintPanel");

  // The level panels, results, screens and pause.
  registry.Register<LevelInfoPanel>("LevelInfoPanel");
  registry.Register<LevelMenuController>("LevelMenuController");
  registry.Register<UILabelStack>("UILabelStack");
  registry.Register<LevelEndScreen>("LevelEndScreen");
  registry.Register<ScreenGroup>("ScreenGroup");
  registry.Register<PauseMenu>("PauseMenu");
  registry.Register<FocusPause>("FocusPause");

  // Themes, switches and motion widgets.
  registry.Register<UIColorTheme>("UIColorTheme");
  registry.Register<ThemedButton>("ThemedButton");
  registry.Register<SettingsToggle>("SettingsToggle");
  registry.Register<UnlockAllButton>("UnlockAllButton");
  registry.Register<MenuBackground>("MenuBackground");
  registry.Register<MenuSlidePanel>("MenuSlidePanel");
  registry.Register<BlurSlidePanel>("BlurSlidePanel");
  registry.Register<UIBounce>("UIBounce");
  registry.Register<UIColorSync>("UIColorSync");
  registry.Register<UIToggleTween>("UIToggleTween");
  registry.Register<UIScalePulse>("UIScalePulse");
  registry.Register<HintArrow>("HintArrow");
  registry.Register<UIBlinkSequence>("UIBlinkSequence");
  registry.Register<PulseHint>("PulseHint");
  registry.Register<UIScaleToFit>("UIScaleToFit");
  registry.Register<UIFollowAngles>("UIFollowAngles");
  registry.Register<UITiltFollow>("UITiltFollow");
  registry.Register<ScreenFlash>("ScreenFlash");
  // The second template argument names engine::ui::Image, while the plain entries leave it to the
  // default. QuadGraphic below does the same with engine::ui::Graphic. Keep the argument when
  // moving or copying these two lines.
  registry.Register<UIQuadEffect, engine::ui::Image>("UIQuadEffect");

  // Menu neighbours the widgets call.
  // The main menu, world and level selection, settings switches, layout helpers and customisation.
  registry.Register<MainMenu>("MainMenu");
  registry.Register<MenuNavigator>("MenuNavigator");
  registry.Register<MenuButtonHook>("MenuButtonHook");
  registry.Register<CompletionCounter>("CompletionCounter");
  registry.Register<LevelButton>("LevelButton");
  registry.Register<WorldProgressLabel>("WorldProgressLabel");
  registry.Register<SceneLoadButton>("SceneLoadButton");
  registry.Register<CarouselItemFade>("CarouselItemFade");
  registry.Register<MenuCameraRig>("MenuCameraRig");
  registry.Register<MenuCameraOrbit>("MenuCameraOrbit");
  registry.Register<OptionSwitch>("OptionSwitch");
  registry.Register<ThemedOptionSwitch>("ThemedOptionSwitch");
  registry.Register<StoredOptionLabel>("StoredOptionLabel");
  registry.Register<PrefToggleLabel>("PrefToggleLabel");
  registry.Register<ThemeColorApplier>("ThemeColorApplier");
  registry.Register<QuadGraphic, engine::ui::Graphic>("QuadGraphic");
  registry.Register<ExclusiveEnabler>("ExclusiveEnabler");
  registry.Register<SelectionItem>("SelectionItem");
  registry.Register<SelectionApplier>("SelectionApplier");
  registry.Register<NavigatorWorldButton>("NavigatorWorldButton");
  registry.Register<OffscreenPlacer>("OffscreenPlacer");
  registry.Register<WidthScaler>("WidthScaler");
  registry.Register<UIParallax>("UIParallax");
  registry.Register<BringToFront>("BringToFront");
  registry.Register<SceneLoader>("SceneLoader");
  registry.Register<WorldPanel>("WorldPanel");
  // Lives in the same header as WorldPanel but does not depend on it: it follows the index of a
  // ScrollSnap, registered above.
  registry.Register<TierColor>("TierColor");
  registry.Register<WorldMapNode>("WorldMapNode");
  registry.Register<LevelCarousel>("LevelCarousel");
  registry.Register<LevelCard>("LevelCard");
  registry.Register<LevelPopup>("LevelPopup");
  registry.Register<VertexColorPainter>("VertexColorPainter");
  registry.Register<PaintColorPicker>("PaintColorPicker");
  registry.Register<ColorSwatchButton>("ColorSwatchButton");
  registry.Register<OutfitApplier>("OutfitApplier");
  registry.Register<OutfitSelector>("OutfitSelector");

  // Unlock cards.
  registry.Register<MessageCardAnimated>("MessageCardAnimated");
  registry.Register<MessageCard>("MessageCard");

  // Hold gauges and the tutorial's gauge and triggers.
  registry.Register<HoldGauge>("HoldGauge");
  registry.Register<GaugeResetTrigger>("GaugeResetTrigger");
  registry.Register<BehaviourToggle>("BehaviourToggle");
  registry.Register<TutorialHoldGauge>("TutorialHoldGauge");
  registry.Register<TutorialFinishTrigger>("TutorialFinishTrigger");
  registry.Register<TutorialFailTrigger>("TutorialFailTrigger");
}

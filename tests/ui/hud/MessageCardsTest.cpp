/*
 * Tests two kinds of message card that share the game manager's unlock records. Showing a record
 * by index fills the texts and pictures, chooses the layout and stores the record's key as a flag,
 * after which the search for the next message passes it over. The animated card moves rects and
 * swaps its next and close controls, so its tests compare positions; the simple card steps a tween
 * group, so its tests read the position of a probe panel. The level menu is created before the
 * first step, since the cards start during it.
 */
#include <gtest/gtest.h>

#include "app/Session.h"
#include "core/GameManager.h"
#include "core/PrefsBool.h"
#include "engine/AnimationCurve.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Reflection.h"
#include "engine/Startup.h"
#include "engine/TMP_Text.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "support/EngineFixture.h"
#include "support/HudRig.h"
#include "ui/LevelMenuController.h"
#include "ui/hud/MessageCards.h"
#include "ui/tween/PanelTween.h"

namespace {

// The number, title and body are the same for every record. The tests vary the picture name, the
// second page's text and the second picture's name, which decide the layout.
UnlockMessage Record(std::string key, std::string image, std::string second, std::string secondImage = "") {
  return UnlockMessage{std::move(key), 3, "world two", "Body", std::move(image), std::move(second), std::move(secondImage)};
}

class MessageCardTest : public engine::test::EngineFixture {
protected:
  void RegisterTypes(engine::TypeRegistry& registry) override {
    for (const engine::Module& m : GameModules()) m.registerTypes(registry);
  }
  void SetUp() override {
    EngineFixture::SetUp();
    auto persistent = Spawn("Persistent");
    // The object stays inactive while its fields are filled, so the manager starts with its
    // records, medals and names in place.
    persistent->SetActive(false);
    game = persistent->AddComponent<GameManager>();
    // By index: 0 is one page without a picture, 1 has two pages and a picture, 2 names just a
    // second picture, and 3 is one page with a picture.
    game->Messages = {Record("msg.one", "", ""), Record("msg.two", "world2", "Page two"),
                      Record("msg.secondOnly", "", "", "world2b"), Record("msg.picture", "world2", "")};
    game->LevelMedals.assign(40, 1);
    game->LevelNames.assign(40, "Level");
    game->UiEaseCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    persistent->SetActive(true);
    Step();
  }
  engine::Ref<engine::GameObject> Ui(const std::string& name) {
    return engine::GameObject::CreateWithTransform<engine::ui::RectTransform>(name);
  }
  template <class T>
  engine::Ref<T> UiWith(const std::string& name) {
    return Ui(name)->AddComponent<T>();
  }
  // The cast is unchecked, so the object must have been made by Ui, which gives it a
  // RectTransform.
  static engine::Ref<engine::ui::RectTransform> Rect(const engine::Ref<engine::GameObject>& go) {
    return engine::Ref<engine::ui::RectTransform>(static_cast<engine::ui::RectTransform*>(&go->transform()));
  }
  engine::Ref<MessageCardAnimated> MakeAnimatedCard() {
    auto card = Spawn<MessageCardAnimated>("Card");
    card->PanelA = UiWith<PanelTween>("PanelA");
    card->PanelB = UiWith<PanelTween>("PanelB");
    card->PanelC = UiWith<PanelTween>("PanelC");
    card->TitleText = UiWith<engine::TextMeshProUGUI>("Title");
    card->BodyText = UiWith<engine::TextMeshProUGUI>("Body");
    card->SecondText = UiWith<engine::TextMeshProUGUI>("Second");
    card->Picture = UiWith<engine::ui::Image>("Picture");
    card->SecondPicture = UiWith<engine::ui::Image>("SecondPicture");
    card->NextGroup = UiWith<engine::ui::CanvasGroup>("Next");
    card->CloseGroup = UiWith<engine::ui::CanvasGroup>("CloseControls");
    card->RectA = Rect(Ui("A"));
    card->RectB = Rect(Ui("B"));
    card->RectC = Rect(Ui("C"));
    card->RectD = Rect(Ui("D"));
    card->RectE = Rect(Ui("E"));
    card->FillImageA = UiWith<engine::ui::Image>("FillA");
    card->FillImageB = UiWith<engine::ui::Image>("FillB");
    card->Audio = Spawn<engine::AudioSource>("Audio");
    // Must come before the step: the card finds the level menu by itself when it starts, and a
    // test checks that it holds this one.
    menu = hudrig::Menu(hudrig::Instance("LevelMenuCanvas", "prefabs/level_menu"));
    Step();
    return card;
  }

  engine::Ref<GameManager> game;
  engine::Ref<LevelMenuController> menu;
};

TEST_F(MessageCardTest, ASinglePageCardShowsItsCloseControlsAndStoresItsFlagAtOnce) {
  auto card = MakeAnimatedCard();
  EXPECT_EQ(card->LevelMenu, menu);
  card->Show(0);
  Step();  // zero-length tweens land at the next tween update
  EXPECT_TRUE(PrefsBool::GetBool("msg.one"));
  // The key of record 0 is stored now, so the search moves on to index 1.
  EXPECT_EQ(game->FindNextUnlockMessage(3), 1);
  EXPECT_EQ(card->TitleText->text(), "WORLD TWO");
  EXPECT_FALSE(card->HasPicture);
  EXPECT_FALSE(card->Picture->enabled());
  EXPECT_TRUE(card->CloseGroup->gameObject()->activeSelf());
  EXPECT_FALSE(card->NextGroup->gameObject()->activeSelf());
  // These are the positions for a page without a picture. The titles in the record are lower case
  // and reach the card in capitals.
  EXPECT_FLOAT_EQ(card->RectE->anchoredPosition().y, -113.0f);
  EXPECT_FLOAT_EQ(card->RectA->anchoredPosition().y, 100.0f);
  EXPECT_FLOAT_EQ(card->RectC->anchoredPosition().y, 144.0f);
}

TEST_F(MessageCardTest, ASecondPictureAloneCountsForTheLayoutWithBothPicturesOff) {
  auto card = MakeAnimatedCard();
  card->Show(2);
  Step();
  // The second picture's name alone selects the picture layout, yet both images stay off.
  EXPECT_TRUE(card->HasPicture);
  EXPECT_FALSE(card->Picture->enabled());
  EXPECT_FALSE(card->SecondPicture->enabled());
  EXPECT_FLOAT_EQ(card->RectD->anchoredPosition().y, -254.0f);
  EXPECT_FLOAT_EQ(card->RectB->anchoredPosition().y, -56.0f);
}

// A second tap while the page turns must not move the text again.
TEST_F(MessageCardTest, TheSecondPageCrossFadesOnceEvenWhenTappedTwice) {
  auto card = MakeAnimatedCard();
  card->Show(1);
  Step();
  EXPECT_TRUE(card->NextGroup->gameObject()->activeSelf());
  EXPECT_FALSE(card->CloseGroup->gameObject()->activeSelf());
  card->ShowSecondPage();
  StepSeconds(0.1);
  // Arrives 0.1 s into the turn and must be ignored.
  card->ShowSecondPage();
  StepSeconds(0.5);
  // One turn lifts the rects by 200: A goes from -56 to 144, C from 144 to 344 and E from -254 to
  // -54. A second lift would leave A at 344.
  EXPECT_FLOAT_EQ(card->RectA->anchoredPosition().y, -56.0f + 200.0f);
  EXPECT_FLOAT_EQ(card->RectC->anchoredPosition().y, 144.0f + 200.0f);
  EXPECT_FLOAT_EQ(card->RectE->anchoredPosition().y, -254.0f + 200.0f);
  EXPECT_FALSE(card->NextGroup->gameObject()->activeSelf());
  EXPECT_TRUE(card->CloseGroup->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(card->CloseGroup->alpha(), 1.0f);
  // A later show starts a fresh card that can turn again.
  card->Show(1);
  Step();
  // Ends at 144 once more, so the new show put A back at -56 and allowed another turn.
  card->ShowSecondPage();
  StepSeconds(0.5);
  EXPECT_FLOAT_EQ(card->RectA->anchoredPosition().y, -56.0f + 200.0f);
}

TEST_F(MessageCardTest, AnIndexPastTheRecordsIsAnErrorThatStoresNothing) {
  auto card = MakeAnimatedCard();
  ExpectErrors(2);
  // With four records the valid indexes are 0 to 3. Both calls report an error before any text is
  // written or any flag stored.
  card->Show(4);
  card->Show(-1);
  for (const UnlockMessage& m : game->Messages) EXPECT_FALSE(PrefsBool::GetBool(m.key));
  EXPECT_EQ(card->TitleText->text(), "");
}

TEST_F(MessageCardTest, APictureNameOutsideTheResourcesIsRefused) {
  auto card = MakeAnimatedCard();
  // The name climbs out of the resources folder. Only the picture is refused, with one error: the
  // card still shows and its flag is stored.
  game->Messages[1].imageName = "../../secret";
  ExpectErrors(1);
  card->Show(1);
  EXPECT_EQ(card->Picture->sprite(), nullptr);
  EXPECT_TRUE(PrefsBool::GetBool("msg.two"));
}

// The simple card: a tween group whose steps are the pages; each step moves the probe to x = step.
class SimpleCardTest : public MessageCardTest {
protected:
  void SetUp() override {
    MessageCardTest::SetUp();
    card = Spawn<MessageCard>("SimpleCard");
    card->TitleText = UiWith<engine::TextMeshProUGUI>("Title");
    card->BodyText = UiWith<engine::TextMeshProUGUI>("Body");
    card->SecondText = UiWith<engine::TextMeshProUGUI>("Second");
    card->Picture = UiWith<engine::ui::Image>("Picture");
    probe = UiWith<PanelTween>("Probe");
    // Gives the probe steps 0 to 7 at x = 0 to 7, so its position tells which step of the group
    // was played last.
    for (int i = 0; i < 8; ++i) probe->Steps.push_back(PanelTweenStep{"", 1.0f, {static_cast<float>(i), 0, 0}});
    card->Steps = Spawn<UITweenGroup>("Steps");
    card->Steps->Tweens = {probe};
    menu = hudrig::Menu(hudrig::Instance("LevelMenuCanvas", "prefabs/level_menu"));
    Step();
  }
  // The extra frame lets the tween reach its target before x is read.
  float Page() {
    Step();
    return Rect(probe->gameObject())->anchoredPosition().x;
  }
  engine::Ref<MessageCard> card;
  engine::Ref<PanelTween> probe;
};

TEST_F(SimpleCardTest, PagesFollowTheKindOfCard) {
  // Each kind of card has its own run of steps: 1, 2, 3 for two pages with a picture, 4 and 5 for
  // one page with a picture, 6 and 7 for one page without.
  card->Show(1);  // two pages with a picture
  EXPECT_EQ(card->TitleText->text(), "WORLD TWO");
  EXPECT_EQ(card->SecondText->text(), "PAGE TWO");
  EXPECT_EQ(Page(), 1.0f);
  card->NextPage();
  EXPECT_EQ(Page(), 2.0f);
  card->Hide();
  EXPECT_EQ(Page(), 3.0f);
  card->Show(3);  // one page, picture
  EXPECT_EQ(Page(), 4.0f);
  // There is no second page here, so the call must not move on to step 5, which belongs to hiding.
  card->NextPage();
  EXPECT_EQ(Page(), 4.0f);
  card->Hide();
  EXPECT_EQ(Page(), 5.0f);
  card->Show(0);  // one page, no picture
  EXPECT_EQ(Page(), 6.0f);
  card->Hide();
  EXPECT_EQ(Page(), 7.0f);
  EXPECT_EQ(card->Shown.key, "msg.one");
  for (const char* key : {"msg.one", "msg.two", "msg.picture"}) EXPECT_TRUE(PrefsBool::GetBool(key));
}

TEST_F(SimpleCardTest, ASecondPageWithoutAPictureOnlySetsTheFirstStep) {
  game->Messages[0].buttonText = "Page two";
  // Moves the probe to 1 first; otherwise the 0 expected below could simply be its starting
  // position.
  card->Show(1);
  EXPECT_EQ(Page(), 1.0f);
  card->Show(0);  // the panels jump to step 0, then nothing plays
  EXPECT_EQ(Page(), 0.0f);
  // This kind of card has no steps of its own, so turning the page and hiding leave the probe at
  // 0, though its flag is stored all the same.
  card->NextPage();
  card->Hide();
  EXPECT_EQ(Page(), 0.0f);
  EXPECT_TRUE(PrefsBool::GetBool("msg.one"));
}

}  // namespace

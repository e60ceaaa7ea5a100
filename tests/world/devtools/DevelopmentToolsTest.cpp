// The recorder, the control panel, the shooter, the force key, the loggers and the path gizmo.
#include <gtest/gtest.h>

#include "../WorldFixture.h"
#include "core/GameManager.h"
#include "engine/GUI.h"
#include "engine/Gizmos.h"
#include "engine/Input.h"
#include "engine/RenderComponents.h"
#include "engine/Rigidbody.h"
#include "world/devtools/DebugControlPanel.h"
#include "world/devtools/DevelopmentTools.h"
#include "world/devtools/OcclusionAreaRecorder.h"
#include "engine/SceneManager.h"
#include "world/creatures/AmbientCharacter.h"
#include "world/creatures/AmbientSpawner.h"

using engine::InputInjector;
using engine::KeyCode;
using engine::Ref;
using engine::Vector3;

// Stands in for the creatures' spawner: records the messages the panel sends it.
class PanelListener : public engine::MonoBehaviour {
public:
  // Messages in the order they arrived, with their arguments as text, so one comparison covers
  // order and values.
  std::vector<std::string> heard;
  void Spawn() { heard.push_back("Spawn"); }
  void FleeAll() { heard.push_back("FleeAll"); }
  // The object's name is added because a broadcast reaches several listeners.
  void TogglePause() { heard.push_back("TogglePause@" + gameObject()->name()); }
  void SpawnMany(int n) { heard.push_back("SpawnMany " + std::to_string(n)); }
  void SetCamera(Ref<engine::Camera> camera) { heard.push_back("SetCamera " + camera->gameObject()->name()); }
  void HitWithForce(Vector3 force) { heard.push_back("HitWithForce " + force.ToString()); }
  // Messages sent by name find their method through this registration, so a new receiver method
  // needs an entry here as well.
  static void Reflect(engine::TypeBuilder<PanelListener>& type) {
    type.Method("Spawn", &PanelListener::Spawn)
        .Method("FleeAll", &PanelListener::FleeAll)
        .Method("TogglePause", &PanelListener::TogglePause)
        .Method("SpawnMany", &PanelListener::SpawnMany)
        .Method("SetCamera", &PanelListener::SetCamera)
        .Method("HitWithForce", &PanelListener::HitWithForce);
  }
};

namespace {

class DevelopmentToolsTest : public WorldFixture {
protected:
  // The base call comes first and keeps the world's own types; the listener must be registered too
  // before a test can spawn it.
  void RegisterTypes(engine::TypeRegistry& registry) override {
    WorldFixture::RegisterTypes(registry);
    registry.Register<PanelListener>("PanelListener");
  }

  struct Panel {
    Ref<DebugControlPanel> panel;
    Ref<PanelListener> spawner;
    Ref<PanelListener> child;
    Ref<engine::Camera> a, b;
  };
  // The first listener carries the name of the object the panel talks to, and the second sits
  // below it to tell a broadcast from a plain send. Camera B starts inactive, so A is the one in
  // use. Both cameras are assigned before the first frame, when the panel starts.
  Panel MakePanel() {
    Panel p;
    p.spawner = Spawn<PanelListener>(std::string(texts::world::kDebugPanelTarget));
    p.child = Spawn<PanelListener>("Creature", Ref<engine::Transform>(&p.spawner->transform()));
    p.a = MainCamera(Vector3(0, 1, -10));
    p.b = Spawn<engine::Camera>("CameraB");
    p.b->gameObject()->SetActive(false);
    p.panel = Spawn<DebugControlPanel>("Panel");
    p.panel->CameraA = p.a;
    p.panel->CameraB = p.b;
    return p;
  }
};

TEST_F(DevelopmentToolsTest, RecorderLaysOneAreaPerFifteenUnitsOfPath) {
  auto bike = Spawn(std::string(texts::objects::kBikeBody));
  // The yaw of 30 has no effect on the spacing; it is there to show later that an area takes over
  // the bike's rotation.
  bike->transform().set_eulerAngles(Vector3(0, 30, 0));
  auto recorder = Spawn<OcclusionAreaRecorder>("Recorder");
  recorder->StartRecording = true;
  Step(5);
  EXPECT_TRUE(recorder->IsRecording);
  // The request flag is cleared once recording has begun, so it works as a one-time switch.
  EXPECT_FALSE(recorder->StartRecording);
  ASSERT_EQ(recorder->Points.size(), 1u) << "standing still: one area";
  // One unit per frame from 0 to 46 gives areas at 0, 15, 30 and 45. The next would be due at 60,
  // so the last point is still 45 when the bike stands at 46.
  for (int i = 1; i <= 46; ++i) {
    bike->transform().set_position(Vector3(0, 0, static_cast<float>(i)));
    Step();
  }
  ASSERT_EQ(recorder->Points.size(), 4u);
  EXPECT_EQ(recorder->Points[3], Vector3(0, 0, 45));
  EXPECT_EQ(recorder->LastPoint, Vector3(0, 0, 45));
  // Areas are children of the recorder and numbered from 0, so the fourth one ends in 3.
  auto area = FindObject("Recorder/OcclusionArea_3");
  ASSERT_TRUE(area);
  EXPECT_EQ(area->transform().position(), Vector3(0, 0, 45));
  EXPECT_NEAR(area->transform().eulerAngles().y, 30.0f, 1e-3f);
  // The boxes are twice as wide as the spacing, so neighbouring areas overlap and leave no gap
  // along the path.
  EXPECT_EQ(area->GetComponent<engine::OcclusionArea>()->size(), Vector3(30, 30, 30));

  auto idle = Spawn<OcclusionAreaRecorder>("Idle");
  Step();
  EXPECT_TRUE(idle->Points.empty()) << "records only when set to at start";
}

TEST_F(DevelopmentToolsTest, PanelSpawnsTenAfterStartAndSendsItsButtons) {
  // The GUI switch is shared by the whole process, so the test turns it off again at the end.
  engine::GUI::SetEnabled(true);
  Panel p = MakePanel();
  Step();
  EXPECT_TRUE(p.spawner->heard.empty()) << "the spawn request waits one frame";
  Step();
  EXPECT_EQ(p.spawner->heard, (std::vector<std::string>{"SpawnMany 10"}));
  std::vector<std::string> captions;
  // The exact match below also fixes the drawing order: four buttons, then the three labels, with
  // nothing drawn twice.
  for (const auto& c : engine::GUI::calls()) captions.push_back(c.text);
  EXPECT_EQ(captions, (std::vector<std::string>{"Spawn", "Flee", "Camera", "Pause", std::string(texts::world::kPanelLabels[0]),
                                                std::string(texts::world::kPanelLabels[1]),
                                                std::string(texts::world::kPanelLabels[2])}));
  // A click takes effect in the next GUI pass, hence one frame per caption. The camera button is
  // left to the next test.
  for (const char* caption : {"Spawn", "Flee", "Pause"}) {
    engine::GUI::Click(caption);
    Step();
  }
  EXPECT_EQ(p.spawner->heard,
            (std::vector<std::string>{"SpawnMany 10", "Spawn", "FleeAll", "TogglePause@AmbientSpawner"}));
  // The child heard neither the spawn nor the flee message: those go to the target object alone,
  // while the pause also reaches its children.
  EXPECT_EQ(p.child->heard, (std::vector<std::string>{"TogglePause@Creature"})) << "the pause is broadcast";
  engine::GUI::SetEnabled(false);
}

TEST_F(DevelopmentToolsTest, CameraButtonSwitchesAndTwiceReturnsWithTheLabels) {
  Panel p = MakePanel();
  Step();
  EXPECT_EQ(p.panel->ActiveCamera.get(), p.a.get());
  p.panel->ToggleCameras();
  EXPECT_FALSE(p.a->gameObject()->activeSelf());
  EXPECT_TRUE(p.b->gameObject()->activeSelf());
  // The labels belong to the first camera's view: they go off with the switch to B and come back
  // with A.
  EXPECT_FALSE(p.panel->ShowLabels);
  EXPECT_EQ(p.panel->ActiveCamera.get(), p.b.get());
  p.panel->ToggleCameras();
  EXPECT_TRUE(p.a->gameObject()->activeSelf());
  EXPECT_TRUE(p.panel->ShowLabels);
  EXPECT_EQ(p.panel->ActiveCamera.get(), p.a.get());
  // The list is read from its end, because the panel may have sent its start request before these
  // two. The spawner is told of each switch, B first and then A.
  EXPECT_EQ(p.spawner->heard.back(), "SetCamera MainCamera");
  EXPECT_EQ(p.spawner->heard[p.spawner->heard.size() - 2], "SetCamera CameraB");
}

TEST_F(DevelopmentToolsTest, TurnKeysTurnTheFirstCameraAndCancelTogether) {
  Panel p = MakePanel();
  Step();
  InputInjector::KeyDown(KeyCode::D);
  Step(30);
  // 30 frames are about half a second, so the turn rate is about 90 degrees per second.
  EXPECT_NEAR(p.a->transform().localEulerAngles().y, 45.0f, 1.0f);
  InputInjector::KeyDown(KeyCode::LeftArrow);
  Step(30);
  EXPECT_NEAR(p.a->transform().localEulerAngles().y, 45.0f, 1e-3f) << "both held: no turn";
  InputInjector::KeyUp(KeyCode::D);
  Step(30);
  // The arrow key is still held, so releasing D leaves a turn the other way, which undoes the 45
  // degrees in the same 30 frames.
  EXPECT_NEAR(p.a->transform().localEulerAngles().y, 0.0f, 1.0f);
}

TEST_F(DevelopmentToolsTest, AClickKnocksDownTheFirstCreatureAlongTheRayOnly) {
  Panel p = MakePanel();
  Floor();
  auto creature = Spawn<PanelListener>("Critter");
  // The creature gets both the tag and a collider: the ray needs something to hit, and the tag
  // marks it as a creature.
  creature->gameObject()->set_tag(texts::world::kAmbientCharacterTag);
  creature->transform().set_position(Vector3(0, 1, 0));
  creature->gameObject()->AddComponent<engine::SphereCollider>();
  Step(2);
  const auto centre = p.a->WorldToScreenPoint(Vector3(0, 1, 0));
  InputInjector::MouseDown(0, centre.x, centre.y + 200.0f);  // the floor only
  Step();
  // The button has to come up between the clicks, or the second press would not count as a new
  // one.
  InputInjector::MouseUp(0, centre.x, centre.y + 200.0f);
  Step();
  EXPECT_TRUE(creature->heard.empty());
  InputInjector::MouseDown(0, centre.x, centre.y);
  Step();
  ASSERT_EQ(creature->heard.size(), 1u);
  // The force is 500 along the ray. Both sides are compared as text, so the expected value is
  // built from the panel's own ray and not from a recomputed one.
  EXPECT_EQ(creature->heard[0], "HitWithForce " + (p.panel->ClickRay.direction * 500.0f).ToString());
}

TEST_F(DevelopmentToolsTest, ShooterForceKeyLoggersAndGizmo) {
  MainCamera(Vector3(0, 0, -10));
  auto prefab = Spawn("Ball");
  prefab->AddComponent<engine::Rigidbody>()->set_useGravity(false);
  prefab->AddComponent<engine::SphereCollider>();
  // The template is itself a live body in the scene. Without gravity and at y = -50 it stays out
  // of the way of the shot.
  prefab->transform().set_position(Vector3(0, -50, 0));
  auto shooter = Spawn<ClickShooter>("Shooter");
  shooter->Projectile = prefab;
  auto pusher = Spawn<KeyForceTester>("Pushed");
  auto body = pusher->gameObject()->AddComponent<engine::Rigidbody>();
  // Without gravity the velocity is exactly zero until the key is released, so the comparison
  // needs no tolerance.
  body->set_useGravity(false);
  Step();
  InputInjector::KeyDown(KeyCode::V);
  Step();
  EXPECT_EQ(body->velocity(), Vector3::zero()) << "on release only";
  InputInjector::KeyUp(KeyCode::V);
  Step(3);
  EXPECT_GT(body->velocity().x, 1.0f);

  // A shot towards the aimed point 10 units in front of the camera, at the screen centre.
  InputInjector::MouseMove(2436.0f / 2.0f, 1125.0f / 2.0f);
  InputInjector::KeyDown(KeyCode::LeftControl);
  Step();
  std::vector<Ref<engine::Rigidbody>> shots;
  // Shots are found by excluding the two known bodies. This relies on the copy not carrying the
  // bare name of its template, and any further body added to this scene would be counted as a
  // shot.
  for (const auto& b : engine::Object::FindObjectsOfType<engine::Rigidbody>())
    if (b->gameObject()->name() != "Pushed" && b->gameObject()->name() != "Ball") shots.push_back(b);
  ASSERT_EQ(shots.size(), 1u);
  Step(5);
  EXPECT_GT(shots[0]->velocity().z, 1.0f) << "flying into the screen";
  // The pointer is at the screen centre, so the shot has no sideways part.
  EXPECT_NEAR(shots[0]->velocity().x, 0.0f, 0.05f);

  auto logger = Spawn<PositionLogger>("Logger");
  logger->Target = pusher->gameObject();
  Step();
  // The pushed body is still moving, so the expected text uses its position at the end of the same
  // frame in which the logger wrote.
  EXPECT_TRUE(log().Contains(engine::LogLevel::Log, std::string(texts::world::kPositionLog) + pusher->transform().position().ToString()));
  auto manager = Spawn<GameManager>("GameManager");
  Step();
  // Set after the manager's first frame, so its start cannot overwrite the value, and before the
  // logger exists, so the first medal it can see is 2.
  manager->CurrentMedal = 2;
  Spawn<DebugValueLogger>("Medal");
  Step();
  EXPECT_TRUE(log().Contains(engine::LogLevel::Log, std::string(texts::world::kMedalLog) + "2"));

  auto path = Spawn<PathGizmos>("Path");
  path->Points = {Ref<engine::Transform>(&pusher->transform()), Ref<engine::Transform>(&logger->transform())};
  // Destroyed at once and not at the end of a frame, because the gizmos are drawn by hand below
  // without a frame in between.
  engine::Object::DestroyImmediate(logger->gameObject());
  engine::Gizmos::SetRecording(true);
  path->OnDrawGizmos();
  ASSERT_EQ(engine::Gizmos::recorded().size(), 2u) << "the sphere and one line to the transform still there";
  EXPECT_EQ(engine::Gizmos::recorded()[0].shape, engine::GizmoShape::Sphere);
  EXPECT_EQ(engine::Gizmos::recorded()[1].b, pusher->transform().position());
  // The recording is shared state and is cleared so that it does not reach later tests.
  engine::Gizmos::Reset();
}

// The shipped development scene: the panel's start request fills the crowd, and a click on a creature in
// view (on its way to a spot) knocks it down.
TEST_F(DevelopmentToolsTest, TheDevelopmentSceneSpawnsItsCrowdAndAClickKnocksACreatureDown) {
  engine::SceneManager::LoadScene("dev_creatures");
  // The panel's request goes out a frame after its start, so the crowd needs a few frames to
  // appear.
  Step(3);
  auto spawner = Find<AmbientSpawner>(std::string(texts::world::kDebugPanelTarget));
  ASSERT_TRUE(spawner);
  EXPECT_EQ(spawner->ActiveCount, 11) << "ten asked for, one more spawned";
  auto camera = engine::Camera::main();
  ASSERT_TRUE(camera);
  Ref<AmbientCharacter> target;
  Vector3 screen;
  // They spawn behind the camera and fly out to the spots in front of it.
  for (int second = 0; second < 30 && !target; ++second) {
    // Looks once per second for up to 30 seconds, so a crowd that does not come into view fails
    // the test instead of hanging it.
    StepSeconds(1.0);
    for (const auto& c : engine::Object::FindObjectsOfType<AmbientCharacter>()) {
      screen = camera->WorldToScreenPoint(c->transform().position() + Vector3(0, 0.1f, 0));
      // The depth test is needed because a point behind the camera can also project to coordinates
      // inside the screen.
      if (!c->KnockedDown && screen.z > 2.0f && screen.x > 0 && screen.y > 0 &&
          screen.x < static_cast<float>(camera->pixelWidth()) && screen.y < static_cast<float>(camera->pixelHeight())) {
        target = c;
        break;
      }
    }
  }
  ASSERT_TRUE(target) << "a creature in view";
  // No frame has run since the creature's screen point was computed, so the point still fits its
  // position.
  InputInjector::MouseDown(0, screen.x, screen.y);
  Step();
  InputInjector::MouseUp(0, screen.x, screen.y);
  Step();
  EXPECT_TRUE(target->KnockedDown);
}

}  // namespace

/*
 * Turns button presses, keys and clicks into messages sent by name, most of them to the one target
 * object found in Start, while a click messages the struck character directly. Messages don't
 * require a receiver, so a target without a handler is no error. ActiveCamera links the parts:
 * Start takes the main camera, ToggleCameras replaces it, and ClickTest casts its ray from it.
 */
#include "world/devtools/DebugControlPanel.h"

#include "core/GameTexts.h"
#include "engine/GUI.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "world/creatures/AmbientSpawner.h"

namespace wt = texts::world;
using engine::Rect;

namespace {
constexpr float kTurnSpeed = 90.0f;
constexpr float kKnockDownForce = 500.0f;
constexpr int kSpawnedAtStart = 10;
}  // namespace

void DebugControlPanel::Start() {
  ActiveCamera = engine::Camera::main();
  if (auto target = engine::GameObject::Find(wt::kDebugPanelTarget)) MessageTarget = engine::Ref<engine::Transform>(&target->transform());
  StartCoroutine(SpawnAfterStart());
}

engine::Coroutine DebugControlPanel::SpawnAfterStart() {
  // Waiting a frame lets the other objects' Start methods run before the spawn message arrives.
  co_yield nullptr;
  Send(wt::kMsgSpawnMany, kSpawnedAtStart);
}

// Without a target the message is dropped, so callers needn't check for one.
void DebugControlPanel::Send(std::string_view message, const engine::Variant& arg) const {
  if (MessageTarget) MessageTarget->gameObject()->SendMessage(message, arg, engine::SendMessageOptions::DontRequireReceiver);
}

void DebugControlPanel::Update() {
  using engine::Input;
  using engine::KeyCode;
  if (CameraA) {
    // The turn is scaled by frame time: 90 degrees a second gives 1.8 degrees for a frame of 0.02
    // seconds. Opposite keys held together cancel out, and only yaw is changed.
    const float step = kTurnSpeed * engine::Time::deltaTime();
    engine::Vector3 e = CameraA->transform().localEulerAngles();
    if (Input::GetKey(KeyCode::D) || Input::GetKey(KeyCode::RightArrow)) e.y += step;
    if (Input::GetKey(KeyCode::A) || Input::GetKey(KeyCode::LeftArrow)) e.y -= step;
    CameraA->transform().set_localEulerAngles(e);
  }
  if (Input::GetMouseButtonDown(0)) ClickTest();
}

void DebugControlPanel::ClickTest() {
  if (!ActiveCamera) return;
  ClickRay = ActiveCamera->ScreenPointToRay(engine::Input::mousePosition());
  ClickHits = engine::Physics::RaycastAll(ClickRay);
  for (const engine::RaycastHit& hit : ClickHits) {
    // Hits are taken in the order of the list, without sorting by distance; the first one with the
    // character tag gets the blow and ends the search.
    if (!hit.collider || hit.collider->gameObject()->tag() != wt::kAmbientCharacterTag) continue;
    // The collider may sit on a child object, so the message goes to the rigidbody's object when
    // there is one.
    engine::Ref<engine::GameObject> struck = hit.rigidbody ? hit.rigidbody->gameObject() : hit.collider->gameObject();
    struck->SendMessage(wt::kMsgHitWithForce, ClickRay.direction * kKnockDownForce, engine::SendMessageOptions::DontRequireReceiver);
    return;
  }
}

void DebugControlPanel::ToggleCameras() {
  if (!CameraA || !CameraB) return;
  // Camera B's active state decides the direction: if B is on, A returns, otherwise B takes over.
  // Both are then set explicitly, so exactly one of the two objects is switched on even if both
  // were before.
  const bool backToA = CameraB->gameObject()->activeSelf();
  engine::Ref<engine::Camera> shown = backToA ? CameraA : CameraB;
  CameraA->gameObject()->SetActive(backToA);
  CameraB->gameObject()->SetActive(!backToA);
  // The receiver is told about the new camera as well; the labels are drawn only while camera A is
  // shown.
  Send(wt::kMsgSetCamera, engine::Ref<engine::Object>(shown));
  ShowLabels = backToA;
  ActiveCamera = shown;
}

void DebugControlPanel::OnGUI() {
  using engine::GUI;
  // This caption is also the message name, so changing its text changes what is sent. The flee and
  // pause buttons keep the two apart.
  if (GUI::Button(Rect(10, 10, 150, 50), wt::kPanelSpawn)) Send(wt::kPanelSpawn);
  if (GUI::Button(Rect(10, 70, 150, 30), wt::kPanelFlee)) Send(wt::kPanelFleeMessage);
  if (GUI::Button(Rect(10, 110, 150, 50), wt::kPanelCamera)) ToggleCameras();
  // The caption follows the spawner's state; the message toggles either way.
  auto spawner = MessageTarget ? MessageTarget->gameObject()->GetComponent<AmbientSpawner>() : engine::Ref<AmbientSpawner>();
  const bool paused = spawner && spawner->AllPaused;
  // A broadcast also reaches the target's child objects, unlike Send, which addresses the target
  // alone. With no spawner found the caption is the pause one.
  if (GUI::Button(Rect(10, 170, 150, 50), paused ? wt::kPanelResume : wt::kPanelPause) && MessageTarget)
    MessageTarget->gameObject()->BroadcastMessage(wt::kPanelPauseMessage, {}, engine::SendMessageOptions::DontRequireReceiver);
  if (ShowLabels) {
    for (std::size_t i = 0; i < wt::kPanelLabels.size(); ++i)
      GUI::Label(Rect(170, 10.0f + 20.0f * static_cast<float>(i), 1014, 20), wt::kPanelLabels[i]);
  }
}

void DebugControlPanel::Reflect(engine::TypeBuilder<DebugControlPanel>& type) {
  type.Field("CameraA", &DebugControlPanel::CameraA)
      .Field("CameraB", &DebugControlPanel::CameraB)
      .Field("ShowLabels", &DebugControlPanel::ShowLabels)
      .Method("ToggleCameras", &DebugControlPanel::ToggleCameras)
      .CoroutineMethod("SpawnAfterStart", &DebugControlPanel::SpawnAfterStart);
}

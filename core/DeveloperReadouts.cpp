/*
 * Shows developer text on labels and holds a set of on/off switches. Both readouts look up their
 * objects once in Start and rebuild their label from them in every Update, so Start has to run
 * first. DebugSwitches keeps its flags in one array that belongs to no instance.
 */
#include "core/DeveloperReadouts.h"

#include "core/GameTexts.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Strings.h"
#include "engine/TMP_Text.h"

bool DevToolsEnabled() { return DevTools || engine::Application::isEditor(); }

void DebugInfoText::Start() {
  label = GetComponent<engine::TMP_Text>();
  tracked = engine::GameObject::Find(texts::developer::kTracked);
  viewCamera = engine::FindComponent<engine::Camera>(texts::developer::kCamera);
}

void DebugInfoText::Update() {
  // Six fixed pieces alternate with six values, so a piece added or moved in the table shifts the
  // wording against the values.
  const auto& piece = texts::developer::kInfoPieces;
  std::string text;
  text += piece[0];
  text += viewCamera->transform().position().ToString();
  text += piece[1];
  text += tracked->transform().position().ToString();
  text += piece[2];
  text += engine::ToStringG(viewCamera->nearClipPlane());
  text += piece[3];
  text += engine::ToStringG(viewCamera->farClipPlane());
  text += piece[4];
  text += std::to_string(engine::Screen::width());
  text += piece[5];
  text += std::to_string(engine::Screen::height());
  label->set_text(std::move(text));
}

void DebugInfoText::Reflect(engine::TypeBuilder<DebugInfoText>&) {}

void PositionReadout::Start() {
  // The name is looked up just this once, so a later change to targetName does not move the
  // readout to another object.
  if (auto go = engine::GameObject::Find(targetName)) target = engine::Ref<engine::Transform>(&go->transform());
  label = GetComponent<engine::TMP_Text>();
}

void PositionReadout::Update() { label->set_text(target->position().ToString()); }

void PositionReadout::Reflect(engine::TypeBuilder<PositionReadout>& type) {
  type.Field("targetName", &PositionReadout::targetName);
}

std::array<bool, 11>& DebugSwitches::Switches() {
  // Built on the first call with all switches off. It is returned by reference, so AllOn and
  // AllOff write to this one array.
  static std::array<bool, 11> switches{};
  return switches;
}

void DebugSwitches::AllOn() { Switches().fill(true); }

void DebugSwitches::AllOff() { Switches().fill(false); }

void DebugSwitches::Reflect(engine::TypeBuilder<DebugSwitches>&) {}

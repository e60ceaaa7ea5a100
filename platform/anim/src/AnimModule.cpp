/*
 * Connects the animation components to the engine: it registers their fields, enums and asset
 * loaders, and steps the participants in one phase hook. Components enter and leave two separate
 * lists through Add and Remove, and UpdateAll runs over both. An asset load goes from ReadJson to
 * the type's FromJson, and the problems found there are passed to the load context.
 */
#include "AnimModule.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "engine/Animation.h"
#include "engine/Animator.h"
#include "engine/Asset.h"
#include "engine/Engine.h"
#include "engine/Reflection.h"
#include "engine/Time.h"
#include "engine/detail/Participants.h"

namespace engine::detail {

namespace {


// The list is built on first use, so Add works whatever the order of static initialisation.
Participants<Animator>& Animators() {
  static Participants<Animator> p;
  return p;
}
Participants<Animation>& Animations() {
  static Participants<Animation> p;
  return p;
}

void ToErrors(AssetLoadContext& ctx, const std::vector<ParseProblem>& problems) {
  for (const ParseProblem& p : problems) ctx.Error(p.field, p.message);
}

Ref<AnimationClip> LoadClip(AssetLoadContext& ctx) {
  std::optional<nlohmann::json> doc = ctx.ReadJson();
  if (!doc) return {};
  std::vector<ParseProblem> problems;
  Ref<AnimationClip> clip = AnimationClip::FromJson(*doc, ctx.name(), problems);
  ToErrors(ctx, problems);
  // There is no ok() test here: the loader relies on FromJson to return null when it reports
  // problems.
  return clip;
}

Ref<RuntimeAnimatorController> LoadController(AssetLoadContext& ctx) {
  std::optional<nlohmann::json> doc = ctx.ReadJson();
  if (!doc) return {};
  std::vector<ParseProblem> problems;
  // The resolver holds ctx by reference, so it is good only while this load lasts.
  auto clipFor = [&ctx](const std::string& ref, const std::string& field) {
    return ctx.LoadDependency<AnimationClip>(ref, field);
  };
  Ref<RuntimeAnimatorController> c = RuntimeAnimatorController::FromJson(*doc, ctx.name(), clipFor, problems);
  ToErrors(ctx, problems);
  // The parse problems must already be in ctx when ok() is asked. A controller that was built
  // while ctx is not ok is dropped instead of being handed out half valid.
  return ctx.ok() ? c : Ref<RuntimeAnimatorController>();
}

}  // namespace

void AnimModule::Add(Animator* a) { Animators().Add(a); }
void AnimModule::Remove(Animator* a) { Animators().Remove(a); }
void AnimModule::Add(Animation* a) { Animations().Add(a); }
void AnimModule::Remove(Animation* a) { Animations().Remove(a); }

// Both times are read once, so the whole step uses the same values. Animators run before
// animations, so where both set the same value, the Animation's set comes later.
void AnimModule::UpdateAll() {
  const float scaled = Time::deltaTime(), unscaled = Time::unscaledDeltaTime();
  Animators().Run([&](Animator& a) { Boundary(a, "Update", [&] { a.EngineUpdate(scaled, unscaled); }); });
  Animations().Run([&](Animation& a) { Boundary(a, "Update", [&] { a.EngineUpdate(scaled); }); });
}

}  // namespace engine::detail

namespace engine {

void anim::RegisterTypes(TypeRegistry& registry) {
  registry.RegisterEnum<WrapMode>("WrapMode", {{"Default", WrapMode::Default}, {"Once", WrapMode::Once},
                                               {"Clamp", WrapMode::Clamp}, {"Loop", WrapMode::Loop},
                                               {"PingPong", WrapMode::PingPong}, {"ClampForever", WrapMode::ClampForever}});
  registry.RegisterEnum<AnimatorUpdateMode>("AnimatorUpdateMode", {{"Normal", AnimatorUpdateMode::Normal},
                                                                   {"AnimatePhysics", AnimatorUpdateMode::AnimatePhysics},
                                                                   {"UnscaledTime", AnimatorUpdateMode::UnscaledTime}});
  // These names are also what clip curves look up: a curve with component "Animator" and field
  // "speed" resolves through this entry, so renaming one breaks the data that uses it.
  registry.Register<Animator, Behaviour>("Animator")
      .Field("runtimeAnimatorController", &Animator::runtimeAnimatorController)
      .Field("speed", &Animator::speed)
      .Field("applyRootMotion", &Animator::applyRootMotion)
      .Field("updateMode", &Animator::updateMode)
      .Field("keepAnimatorControllerStateOnDisable", &Animator::keepAnimatorControllerStateOnDisable);
  registry.Register<Animation, Behaviour>("Animation")
      .Field("clip", &Animation::clip)
      .Field("clips", &Animation::clips)
      .Field("playAutomatically", &Animation::playAutomatically)
      .Field("wrapMode", &Animation::wrapMode);
  // The suffix ties a file to its loader, and the clip kind is the one LoadController asks for
  // through LoadDependency.
  AssetRegistry::RegisterKind<AnimationClip>(".anim.json", &detail::LoadClip);
  AssetRegistry::RegisterKind<RuntimeAnimatorController>(".controller.json", &detail::LoadController);
}

// UpdateAll takes no engine, since the participant lists are shared by the whole process.
void anim::Install(Engine& engine) { engine.AddPhaseHook(Phase::Animation, &detail::AnimModule::UpdateAll); }

}  // namespace engine

/*
 * Watches the flocks, creatures and props around the rider and hands a line to the reporter when
 * one of them changes. Attach gathers the objects of the loaded scene once; each Poll then
 * compares them with the flags kept from the poll before. Fleeing creatures are the exception: a
 * trigger's listener reports them as a group and adjusts the same flags, so the next poll does not
 * report them again as ordinary travellers.
 */
#include "app/PlayWorld.h"

#include <vector>

#include "core/ChallengeManager.h"
#include "core/GameTexts.h"
#include "engine/DOTween.h"
#include "engine/GameObject.h"
#include "engine/Strings.h"
#include "engine/Transform.h"
#include "world/creatures/AmbientCharacter.h"
#include "world/creatures/AmbientSpawner.h"
#include "world/creatures/AnimalFlock.h"
#include "world/props/InteractiveProps.h"
#include "world/zones/RunStateZones.h"

namespace {

std::string Fixed(float v) { return engine::ToStringFixed(v, 2); }
std::string At(engine::Vector3 p) { return "(" + Fixed(p.x) + ", " + Fixed(p.y) + ", " + Fixed(p.z) + ")"; }

struct FlockSeen {
  engine::Ref<AnimalFlock> flock;
  bool scared = false;
};

// The creature's flags as of the last poll. Activity belongs to the pooled object, the rest to its
// character component.
struct CreatureSeen {
  engine::Ref<engine::GameObject> object;
  engine::Ref<AmbientCharacter> creature;
  bool active = false, moving = false, travelling = false, down = false;
  bool fleeing = false;
};

// Holds the common base type so that five kinds of prop fit in one list; Poll finds the actual
// kind by casting.
struct PropSeen {
  engine::Ref<engine::Component> prop;
  bool reacted = false;
};

}  // namespace

// Lives on the heap at a fixed address, because the trigger listeners keep a reference to it. They
// must not fire after the WorldWatch is gone.
struct WorldWatch::State {
  Reporter report;
  engine::Ref<ChallengeManager> challenges;
  engine::Ref<AmbientSpawner> spawner;
  std::vector<FlockSeen> flocks;
  std::vector<CreatureSeen> creatures;
  std::vector<PropSeen> props;
  int slot = 0;

  void Line(const std::string& text) { report(text); }

  // The number is the element's position in the vector plus one, found from its address, so c must
  // be an element of creatures and not a copy.
  std::string Name(const CreatureSeen& c) const {
    return "creature " + std::to_string(&c - creatures.data() + 1) + " (" + c.object->name() + ")";
  }

  void OnFlee() {
    int n = 0;
    for (CreatureSeen& c : creatures)
      if (c.object && c.object->activeSelf() && c.creature->Moving && !c.creature->KnockedDown) {
        // Setting moving here keeps Poll from also announcing a landing spot for a creature that
        // has just been counted as fleeing.
        c.fleeing = true;
        c.moving = true;
        ++n;
      }
    if (n > 0) Line("the rider comes through: " + std::to_string(n) + " creature(s) flee");
  }
};

WorldWatch::WorldWatch(Reporter report) : state_(std::make_unique<State>()) { state_->report = std::move(report); }
WorldWatch::~WorldWatch() = default;

// Meant to run once, after the level has loaded: a second call would append the same objects and
// listeners again. Empty pool slots are skipped, so creature numbers count the filled ones.
void WorldWatch::Attach() {
  State& s = *state_;
  if (auto manager = engine::GameObject::Find(texts::objects::kLevelManager))
    s.challenges = manager->GetComponent<ChallengeManager>();
  for (auto& f : engine::Object::FindObjectsOfType<AnimalFlock>()) s.flocks.push_back({f, false});
  s.spawner = engine::Object::FindObjectOfType<AmbientSpawner>();
  if (s.spawner)
    for (auto& go : s.spawner->Pool)
      if (go) s.creatures.push_back({go, go->GetComponent<AmbientCharacter>()});
  for (auto& trigger : engine::Object::FindObjectsOfType<LayerMaskTrigger>())
    trigger->OnChanged.AddListener([&s](bool) { s.OnFlee(); });
  for (auto& p : engine::Object::FindObjectsOfType<TriggeredTweenProp>()) s.props.push_back({p});
  for (auto& p : engine::Object::FindObjectsOfType<SwingGate>()) s.props.push_back({p});
  for (auto& p : engine::Object::FindObjectsOfType<CollectiblePop>()) s.props.push_back({p});
  for (auto& p : engine::Object::FindObjectsOfType<KinematicUntilHit>()) s.props.push_back({p});
  for (auto& p : engine::Object::FindObjectsOfType<TouchFadeTrigger>()) s.props.push_back({p});
}

void WorldWatch::Poll() {
  State& s = *state_;
  for (FlockSeen& f : s.flocks) {
    if (!f.flock) continue;
    if (f.flock->Scared && !f.scared) {
      std::string text = "flock " + f.flock->gameObject()->name() + " takes flight at " +
                         At(f.flock->transform().position()) + " (" + std::to_string(f.flock->Members.size()) +
                         (f.flock->Flying ? " birds)" : " animals run off)");
      if (s.challenges) text += ", flocks scared this run: " + std::to_string(s.challenges->flocksScared);
      s.Line(text);
    }
    if (!f.flock->Scared && f.scared) s.Line("flock " + f.flock->gameObject()->name() + " settles back");
    f.scared = f.flock->Scared;
  }
  for (CreatureSeen& c : s.creatures) {
    if (!c.object || !c.creature) continue;
    const AmbientCharacter& a = *c.creature;
    const bool active = c.object->activeSelf();
    if (active && !c.active) {
      // A negative depth in viewport space lies behind the camera. Without a spawner or camera the
      // text falls back to near the camera.
      const bool behind = s.spawner && s.spawner->ViewCamera &&
                          s.spawner->ViewCamera->WorldToViewportPoint(c.object->transform().position()).z < 0.0f;
      s.Line(s.Name(c) + (c.down && !a.KnockedDown ? " revived and" : "") + " spawned " +
             (behind ? "behind the camera" : "near the camera") + " at " + At(c.object->transform().position()));
    }
    if (!active && c.active) {
      s.Line(s.Name(c) + " out of view and far: back in the pool");
      // A creature back in the pool has no trip under way, so its next one after spawning is
      // reported from the start.
      c.moving = c.travelling = false;
    }
    if (active) {
      if (a.Moving && !c.moving) s.Line(s.Name(c) + " travels to a landing spot");
      // Needs a trip in the last poll and none now, with the idle state on; a creature knocked
      // down on its way has not settled.
      if (c.travelling && a.TripsRunning == 0 && a.IdleActive && !a.KnockedDown)
        s.Line(s.Name(c) + " settles on a spot at " + At(c.object->transform().position()));
      if (a.KnockedDown && !c.down) s.Line(s.Name(c) + " knocked down at " + At(c.object->transform().position()));
    }
    if (!a.Moving) c.fleeing = false;
    c.active = active;
    if (active) {
      c.moving = a.Moving;
      c.travelling = a.TripsRunning > 0;
    }
    c.down = a.KnockedDown;
  }
  // Each kind shows its reaction differently, by a flag, a running tween, an inactive object or a
  // body that is no longer kinematic. The line comes when the reaction begins, and a prop that
  // returns to rest can be reported again.
  for (PropSeen& p : s.props) {
    if (!p.prop) continue;
    bool reacted = false;
    std::string what;
    if (auto sign = p.prop.As<TriggeredTweenProp>()) {
      reacted = sign->IsBusy;
      what = " tips over and springs back";
    } else if (auto gate = p.prop.As<SwingGate>()) {
      // The tween runs on the gate's parent, the hinge, so that is what is asked; a gate without a
      // parent counts as still.
      auto hinge = gate->transform().parent();
      reacted = hinge && engine::tween::DOTween::IsTweening(*hinge);
      what = " swings open";
    } else if (auto pickup = p.prop.As<CollectiblePop>()) {
      reacted = !pickup->gameObject()->activeSelf();
      what = " pops and vanishes";
    } else if (auto stack = p.prop.As<KinematicUntilHit>()) {
      reacted = stack->Body && !stack->Body->isKinematic();
      what = " is knocked loose";
    } else if (auto fade = p.prop.As<TouchFadeTrigger>()) {
      reacted = fade->IsFading;
      what = " fades out";
    }
    if (reacted && !p.reacted) s.Line("prop " + p.prop->gameObject()->name() + what);
    p.reacted = reacted;
  }
}

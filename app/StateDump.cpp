/*
 * Turns the state of the running game into JSON lines. Each free function below reads one part of
 * the live engine and returns it as JSON, with null or an empty list when that part is absent.
 * Capture gathers them through a table of keys, and AfterFrame decides whether the result is
 * written. Two parts build up between frames instead of being read on the spot: stored values,
 * which arrive through an observer on PlayerPrefs, and shares, tracked by a position in the share
 * record. AfterFrame resets both once it has captured them.
 */
#include "app/StateDump.h"

#include <cmath>
#include <functional>

#include "bike/BikeState.h"
#include "bike/RiderRagdoll.h"
#include "core/GameTexts.h"
#include "engine/Audio.h"
#include "engine/Core.h"
#include "engine/Haptics.h"
#include "engine/ShareSheet.h"
#include "engine/Physics.h"
#include "engine/PlayerPrefs.h"
#include "engine/SceneManager.h"
#include "engine/TMP_Text.h"
#include "engine/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/vcam/Cinemachine.h"

namespace {

using Json = nlohmann::ordered_json;

// Four decimals keep the lines short and steady; a value that rounds to zero is written 0.
double Number(double value) {
  // For example 0.12345678 becomes 0.1235, and -0.00001 becomes a plain 0 without its minus sign.
  // Infinity and NaN are written as 0 too, since JSON has no form for them.
  const double r = std::round(value * 1e4) / 1e4;
  return r == 0.0 || !std::isfinite(r) ? 0.0 : r;
}

// An object marked for destruction may still exist, but it no longer counts as visible.
bool Visible(const engine::Behaviour& c) { return !c.isMarkedForDestroy() && c.isActiveAndEnabled(); }

Json Labels() {
  Json out = Json::array();
  for (engine::TMP_Text* t : engine::detail::AllObjectsOfType<engine::TMP_Text>()) {
    // The destroyed test comes first, so nothing else is asked of a dead object.
    if (t->isDestroyed() || !Visible(*t)) continue;
    const engine::GameObject& go = *t->ownerUnchecked();
    // What reaches the screen is the product of the text's own alpha, its groups and its renderer:
    // 0.5, 0.5 and 0.8 give 0.2. A label faded to 0 is still listed.
    float alpha = t->color().a * engine::ui::GroupStateOf(go).alpha;
    if (auto r = go.GetComponent<engine::ui::CanvasRenderer>()) alpha *= r->GetAlpha();
    out.push_back({{"path", go.path()}, {"text", t->displayedText()}, {"alpha", Number(alpha)}});
  }
  return out;
}

// A panel is what the UI shows, slides and fades as one: an active object with a canvas group.
Json Panels() {
  Json out = Json::array();
  for (engine::ui::CanvasGroup* g : engine::detail::AllObjectsOfType<engine::ui::CanvasGroup>()) {
    if (g->isDestroyed() || g->isMarkedForDestroy()) continue;
    const engine::GameObject& go = *g->ownerUnchecked();
    // Only the object has to be active here; unlike for labels, the component's own enabled state
    // is not tested.
    if (!go.activeInHierarchy()) continue;
    // Stays at zero for a group whose transform is not a RectTransform.
    engine::Vector2 position = engine::Vector2::zero();
    if (auto* rt = dynamic_cast<const engine::ui::RectTransform*>(&go.transform())) position = rt->anchoredPosition();
    out.push_back({{"path", go.path()}, {"x", Number(position.x)}, {"y", Number(position.y)},
                   {"alpha", Number(engine::ui::GroupStateOf(go).alpha)}});
  }
  return out;
}

// The first visible brain found. LiveCamera and CameraBlend both go through here, so they use the
// same choice.
engine::vcam::CinemachineBrain* LiveBrain() {
  for (engine::vcam::CinemachineBrain* b : engine::detail::AllObjectsOfType<engine::vcam::CinemachineBrain>())
    if (!b->isDestroyed() && Visible(*b)) return b;
  return nullptr;
}

// Null when there is no visible brain or it has no active virtual camera.
Json LiveCamera() {
  if (auto* b = LiveBrain())
    if (auto cam = b->ActiveVirtualCamera()) return cam->gameObject()->path();
  return nullptr;
}

// The weight of the incoming camera while the brain blends into it; null for a cut or a steady camera.
Json CameraBlend() {
  auto* b = LiveBrain();
  if (!b || !b->IsBlending()) return nullptr;
  return Number(b->blendWeight());
}

Json Triple(engine::Vector3 v) { return Json::array({Number(v.x), Number(v.y), Number(v.z)}); }

// The ragdoll's bodies in part order: whether physics moves them, and their poses.
Json Ragdoll() {
  auto ragdoll = engine::FindComponent<RiderRagdoll>(texts::objects::kRagdoll);
  // The first part must exist, because its kinematic flag speaks for the whole body below.
  if (!ragdoll || !ragdoll->parts[0]) return nullptr;
  Json parts = Json::array();
  for (const auto& part : ragdoll->parts) {
    // One missing part makes the whole entry null, so a list that is written always holds each
    // part at its own index.
    if (!part) return nullptr;
    parts.push_back({{"position", Triple(part->position())}, {"rotation", Triple(part->rotation().eulerAngles())}});
  }
  return {{"dynamic", !ragdoll->parts[0]->isKinematic()}, {"parts", std::move(parts)}};
}

// The run record's flags and numbers, under their field names, from its registered fields.
Json Run() {
  auto root = engine::GameObject::Find(texts::objects::kBikeRoot);
  auto state = root ? root->GetComponent<BikeState>() : engine::Ref<BikeState>();
  if (!state) return nullptr;
  // BikeState has to be registered under this name, because the loop reads the fields of the
  // result straight away.
  const engine::TypeInfo* type = engine::TypeRegistry::Current().Find("BikeState");
  Json out = Json::object();
  for (const engine::FieldInfo& f : type->fields) {
    // Points into the live object, so the cast must match the registered type; that is why each
    // one follows a typeid test. Fields of other types are left out of the dump.
    void* at = f.address(state.get());
    if (f.type == typeid(bool)) out[f.name] = *static_cast<bool*>(at);
    else if (f.type == typeid(int)) out[f.name] = *static_cast<int*>(at);
    else if (f.type == typeid(float)) out[f.name] = Number(*static_cast<float*>(at));
    else if (f.type == typeid(engine::Vector3)) out[f.name] = Triple(*static_cast<engine::Vector3*>(at));
  }
  return out;
}

// Every source playing its own clip (loops and music), with what it sounds like now.
Json Sounds() {
  Json out = Json::array();
  for (engine::AudioSource* a : engine::detail::AllObjectsOfType<engine::AudioSource>()) {
    // A source that is playing without a clip of its own is skipped.
    if (a->isDestroyed() || !a->isPlaying() || !a->clip) continue;
    out.push_back({{"source", a->ownerUnchecked()->path()}, {"clip", a->clip->name()},
                   {"volume", Number(a->volume())}, {"pitch", Number(a->pitch())}});
  }
  return out;
}

// What the audio did in this frame: one-shots, stops and mix changes, as the recorder lists them.
Json SoundEvents() {
  // Indexed by the numeric value of AudioEventKind, so the order must follow that enum. The "end"
  // entry keeps its place although such events are skipped below.
  static constexpr const char* kKinds[] = {"play", "play_delayed", "stop", "pause", "unpause", "one_shot", "end", "snapshot"};
  Json out = Json::array();
  const std::int64_t now = engine::Time::frameCount();
  for (const engine::AudioEventRecord& e : engine::AudioRecorder::events()) {
    // The record also holds events of other frames, so only those stamped with the current one
    // pass.
    if (e.frame != now || e.kind == engine::AudioEventKind::End) continue;
    Json line = {{"event", kKinds[static_cast<int>(e.kind)]}, {"source", e.source}, {"clip", e.clip}};
    if (e.kind == engine::AudioEventKind::OneShot) line["volume"] = Number(e.volume);
    if (e.kind == engine::AudioEventKind::Snapshot) line["transition"] = Number(e.transition);
    out.push_back(std::move(line));
  }
  return out;
}

// The mix each mixer moved to last.
Json Mix() {
  // Reads the whole record and not just this frame. A later snapshot of the same mixer overwrites
  // the earlier one, so one entry per mixer remains.
  Json out = Json::object();
  for (const engine::AudioEventRecord& e : engine::AudioRecorder::events())
    if (e.kind == engine::AudioEventKind::Snapshot) out[e.source] = e.clip;
  return out;
}

Json Haptics() {
  // Indexed by the pulse's style, so light is 0, medium 1 and heavy 2.
  static constexpr const char* kStyles[] = {"light", "medium", "heavy"};
  Json out = Json::array();
  for (const auto& pulse : engine::services::Haptics::record())
    if (pulse.frame == engine::Time::frameCount()) out.push_back(kStyles[pulse.style]);
  return out;
}

// A null pointer becomes a JSON null, which sets it apart from a stored 0 or an empty string.
Json StoredValue(const engine::prefs::Value* value) {
  if (!value) return nullptr;
  if (const int* i = std::get_if<int>(value)) return *i;
  if (const float* f = std::get_if<float>(value)) return Number(*f);
  return std::get<std::string>(*value);
}

}  // namespace

// Binary mode keeps each line ending a single newline on every platform.
StateDump::StateDump(const std::filesystem::path& file, long every) : file_(file), out_(file, std::ios::binary), every_(every) {
  if (!out_) throw engine::EngineError("cannot write the dump file " + file.string());
  // The observer holds this object's address, so the destructor has to remove it. Several writes
  // to one key within a frame leave only the last value.
  engine::PlayerPrefs::SetWriteObserver([this](std::string_view key, const engine::prefs::Value* value) {
    // Every key deleted at once: written as the one empty key.
    stored_[std::string(key)] = StoredValue(value);
  });
}

StateDump::~StateDump() { engine::PlayerPrefs::SetWriteObserver(nullptr); }

// Changes nothing in the dump, so it can be called more than once in a frame with the same stored
// values and shares. The ordered JSON type keeps keys as inserted, which makes the row order of
// the table the order in the output.
Json StateDump::Capture(long frame) const {
  // The dump's keys in their order; a new key is one more row.
  static const std::pair<const char*, std::function<Json(const StateDump&)>> kKeys[] = {
      {"scene", [](const StateDump&) -> Json { return engine::SceneManager::GetActiveScene().name(); }},
      {"time_scale", [](const StateDump&) -> Json { return Number(engine::Time::timeScale()); }},
      {"labels", [](const StateDump&) { return Labels(); }},
      {"panels", [](const StateDump&) { return Panels(); }},
      {"camera", [](const StateDump&) { return LiveCamera(); }},
      {"camera_blend", [](const StateDump&) { return CameraBlend(); }},
      {"run", [](const StateDump&) { return Run(); }},
      {"ragdoll", [](const StateDump&) { return Ragdoll(); }},
      {"stored", [](const StateDump& d) { return d.stored_; }},
      {"sounds", [](const StateDump&) { return Sounds(); }},
      {"sound_events", [](const StateDump&) { return SoundEvents(); }},
      {"mix", [](const StateDump&) { return Mix(); }},
      {"haptics", [](const StateDump&) { return Haptics(); }},
      {"shared", [](const StateDump& d) { return d.Shared(); }},
  };
  Json state = Json::object();
  state["frame"] = frame;
  for (const auto& [key, capture] : kKeys) state[key] = capture(*this);
  return state;
}

// The shares presented since the last written frame: their items and the copies in the share folder.
Json StateDump::Shared() const {
  Json out = Json::array();
  const auto& record = engine::services::ShareSheet::record();
  // Starts at the first share not yet seen: with 2 seen and 3 in the record, only index 2 is
  // listed.
  for (std::size_t i = sharesSeen_; i < record.size(); ++i) {
    Json items = Json::array();
    for (const auto& item : record[i].items)
      items.push_back({{"kind", item.kind == engine::services::ShareItemKind::Text    ? "text"
                                : item.kind == engine::services::ShareItemKind::Image ? "image"
                                                                                      : "file"},
                       {"value", item.value}});
    Json copies = Json::array();
    for (const auto& c : record[i].copies) copies.push_back(c.string());
    out.push_back({{"items", items}, {"popover", record[i].popover}, {"copies", copies}});
  }
  return out;
}

void StateDump::AfterFrame(long frame) {
  const Json state = Capture(frame);
  // Reset on each call, whether or not a line follows, so a write or a share is not captured again
  // in the next frame. This has to come after Capture, which reads both.
  stored_ = Json::object();
  sharesSeen_ = engine::services::ShareSheet::record().size();
  // With every_ at 10, frames 10, 20 and so on are written. Changed is called only when every_ is
  // 0, so lastState_ plays no part in the fixed rhythm.
  if (every_ > 0 ? frame % every_ != 0 : !Changed(state)) return;
  out_ << state.dump() << '\n';
}

// Also remembers the new state, so call it once per frame. The frame number is removed first, or
// no two frames would match. The first call returns true because lastState_ is still empty. A key
// stored in frame 5 makes frame 5 differ, and its absence makes frame 6 differ again, so both are
// written.
bool StateDump::Changed(const Json& state) {
  Json rest = state;
  rest.erase("frame");
  std::string text = rest.dump();
  if (text == lastState_) return false;
  lastState_ = std::move(text);
  return true;
}

/*
 * Runs the immediate-mode OnGUI pass and lets code press buttons by caption. Click stores a
 * caption, the next RunPass calls the OnGUI receivers, and a Button with that caption returns
 * true. All of it shares one static State, where each control drawn is also recorded for calls().
 */
#include "engine/GUI.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"

namespace engine {
namespace {

struct State {
  bool enabled = false;
  std::vector<std::string> pending;  // clicks for the next pass
  std::vector<std::string> clicks;   // clicks of the running pass, removed as their button takes them
  std::vector<GUI::Call> calls;
  std::vector<Ref<MonoBehaviour>> receivers;
  const Component* current = nullptr;
};

State& S() {
  static State state;
  return state;
}

// Outside a pass there is no current component, and the recorded path is empty.
void Record(std::string control, std::string_view text, const Rect& position, bool clicked) {
  State& s = S();
  const GameObject* owner = s.current ? s.current->ownerUnchecked() : nullptr;
  s.calls.push_back({std::move(control), std::string(text), position, owner ? owner->path() : std::string(), clicked});
}

}  // namespace

// A click is used up by the first button that matches: of two buttons "OK" and one click, only the
// first returns true.
bool GUI::Button(const Rect& position, std::string_view text) {
  State& s = S();
  const auto it = std::find(s.clicks.begin(), s.clicks.end(), text);
  const bool clicked = it != s.clicks.end();
  if (clicked) s.clicks.erase(it);
  Record("Button", text, position, clicked);
  return clicked;
}

void GUI::Label(const Rect& position, std::string_view text) { Record("Label", text, position, false); }

void GUI::SetEnabled(bool enabled) { S().enabled = enabled; }
bool GUI::enabled() { return S().enabled; }

void GUI::Click(std::string caption) {
  if (!S().enabled) {
    Debug::LogWarning("GUI: click on \"" + caption + "\" ignored: the immediate-mode GUI is off");
    return;
  }
  S().pending.push_back(std::move(caption));
}

const std::vector<GUI::Call>& GUI::calls() { return S().calls; }

void GUI::RunPass() {
  State& s = S();
  if (!s.enabled) return;
  s.calls.clear();
  // Clicks made by a receiver during the pass land in pending and wait for the next pass.
  s.clicks.swap(s.pending);
  s.pending.clear();
  s.receivers.clear();
  for (MonoBehaviour* mb : detail::AllObjectsOfType<MonoBehaviour>())
    if ((mb->messageMask() & Bit(Message::OnGUI)) != 0) s.receivers.emplace_back(mb);
  // A receiver may destroy or create others: each is checked when its turn comes.
  for (const Ref<MonoBehaviour>& ref : s.receivers) {
    MonoBehaviour* mb = ref.get();
    if (!mb || mb->isDestroyed() || mb->isMarkedForDestroy() || !mb->isActiveAndEnabled()) continue;
    s.current = mb;
    detail::Boundary(*mb, "OnGUI", [&] { mb->OnGUI(); });
  }
  s.current = nullptr;
  for (const std::string& caption : s.clicks)
    Debug::LogWarning("GUI: click on \"" + caption + "\" found no button of that caption");
  // Unmatched clicks are reported and dropped, not carried over.
  s.clicks.clear();
}

// Turns the GUI off as well, since enabled starts false.
void GUI::Reset() { S() = State{}; }

}  // namespace engine

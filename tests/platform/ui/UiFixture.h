/*
 * Builds the canvas, rectangle and image objects that the UI tests share. Objects are parented
 * without keeping their world position, so layout values set afterwards are relative to the
 * parent.
 */
#pragma once
#include "engine/TMP_Text.h"
#include "engine/ui/UI.h"
#include "support/EngineFixture.h"

namespace engine::test {

class UiFixture : public EngineFixture {
protected:
  Ref<GameObject> Rect(std::string name, Ref<GameObject> parent = {}) {
    Ref<GameObject> go = GameObject::CreateWithTransform<ui::RectTransform>(std::move(name));
    if (parent) go->transform().SetParent(Ref<Transform>(&parent->transform()), false);
    return go;
  }
  // The cast is unchecked, so it is valid only for objects created with a RectTransform, as Rect
  // does.
  static ui::RectTransform& RT(const Ref<GameObject>& go) { return static_cast<ui::RectTransform&>(go->transform()); }
  Ref<GameObject> MakeCanvas() {
    Ref<GameObject> c = Rect("Canvas");
    c->AddComponent<ui::Canvas>();
    GameObject::Create("EventSystem")->AddComponent<ui::EventSystem>();
    return c;
  }
  Ref<ui::Image> MakeImage(std::string name, Ref<GameObject> parent, Vector2 pos, Vector2 size) {
    Ref<GameObject> go = Rect(std::move(name), parent);
    RT(go).set_anchoredPosition(pos);
    RT(go).set_sizeDelta(size);
    return go->AddComponent<ui::Image>();
  }
};

}  // namespace engine::test

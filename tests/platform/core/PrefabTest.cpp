/*
 * Loads prefabs through scenes and as assets, and checks what the instances hold afterwards. Data
 * files or inline JSON describe objects that carry Holder components, and counters and references
 * on those components show which copy was woken, called or changed. Scene requests take effect in
 * the frame run by Step, so results are read after it, while LoadAsset and Instantiate give theirs
 * at once. Failing input is judged by the DataError list that the last load leaves behind.
 */
#include <string>
#include <vector>

#include "DataFixture.h"
#include "engine/Asset.h"
#include "engine/Resources.h"

namespace engine::test {
namespace {

using json = nlohmann::json;

// Component placed on the prefab objects. Its awakes and pings counters are left out of Reflect,
// so data cannot set them and they change only when Awake or Ping really runs on that copy.
class Holder : public MonoBehaviour {
public:
  int count = 0;
  std::string label;
  int awakes = 0;
  int pings = 0;
  Ref<GameObject> self;
  Ref<Transform> lidTransform;
  Ref<Holder> crate;
  UnityEvent<> onPing;

  void Awake() override { ++awakes; }
  void Ping() { ++pings; }
  static void Reflect(TypeBuilder<Holder>& b) {
    // These strings are the keys that data files use under "fields" and as event methods. Renaming
    // one here breaks the prefabs and scenes that mention it.
    b.Field("count", &Holder::count)
        .Field("label", &Holder::label)
        .Field("self", &Holder::self)
        .Field("lidTransform", &Holder::lidTransform)
        .Field("crate", &Holder::crate)
        .Field("onPing", &Holder::onPing)
        .Method("Ping", &Holder::Ping);
  }
};

class PrefabTest : public DataFixture {
protected:
  // Without this registration the name "Holder" in a data file would be reported as an unknown
  // component type.
  void RegisterTypes(TypeRegistry& r) override { r.Register<Holder>("Holder"); }
};

TEST_F(PrefabTest, SceneInstanceTakesOverridesAndNestedPrefabs) {
  SceneManager::LoadScene("prefabbed");
  Step();
  ASSERT_TRUE(SceneManager::lastLoadError().empty()) << log().Dump();

  // CrateA carries the overrides and CrateB, checked further down, does not, so the pair shows
  // both the override and the prefab's own value.
  Ref<GameObject> a = GameObject::Find("CrateA");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->tag(), "Player");
  EXPECT_EQ(a->layer(), 11);
  EXPECT_EQ(a->transform().localPosition(), Vector3(1, 2, 3));
  Ref<Holder> root = a->GetComponent<Holder>();
  // The override gives 7 where the prefab's own count is 3, as CrateB shows below.
  EXPECT_EQ(root->count, 7);
  EXPECT_EQ(root->label, "crate");
  EXPECT_TRUE(root->self == a) << "a prefab's own references point into the instance";
  EXPECT_EQ(root->awakes, 1);

  Ref<Transform> lid = a->transform().Find("Lid");
  ASSERT_TRUE(lid) << "the nested prefab entry is named by its entry";
  Ref<Holder> lidHolder = lid->GetComponent<Holder>();
  EXPECT_EQ(lidHolder->label, "lid-override");
  EXPECT_FALSE(lidHolder->enabled());

  Ref<Transform> spare = a->transform().Find("Spare");
  ASSERT_TRUE(spare);
  EXPECT_FALSE(spare->gameObject()->activeSelf());
  EXPECT_EQ(spare->GetComponent<Holder>()->awakes, 0) << "inactive objects wait for activation";
  // The override removes Junk from this instance, while CrateB still has it.
  EXPECT_FALSE(a->transform().Find("Junk"));

  Ref<Holder> watcher = GameObject::Find("Watcher")->GetComponent<Holder>();
  // The scene's own object refers to parts inside the instance, including one inside the nested
  // prefab, so instances must exist before such references are resolved.
  EXPECT_TRUE(watcher->lidTransform == lid);
  EXPECT_TRUE(watcher->crate == root);
  // The lid's event calls Ping on Watcher, which lies outside the prefab, so the count rises
  // there.
  lidHolder->onPing.Invoke();
  EXPECT_EQ(watcher->pings, 1);

  Ref<GameObject> b = GameObject::Find("CrateB");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->GetComponent<Holder>()->count, 3) << "overrides apply to their own instance only";
  EXPECT_TRUE(b->transform().Find("Junk"));
  EXPECT_EQ(b->transform().Find("Lid")->GetComponent<Holder>()->label, "lid");
}

TEST_F(PrefabTest, InstantiatingAPrefabAssetMakesAwakeIndependentCopies) {
  Ref<GameObject> prefab = LoadAsset<GameObject>("prefabs/crate");
  ASSERT_TRUE(prefab);
  EXPECT_TRUE(LoadAsset<GameObject>("prefabs/crate") == prefab) << "assets are cached";
  EXPECT_FALSE(GameObject::Find("Crate")) << "the template is never found";
  // The loaded template has a Holder too, yet searches by type must skip it just as searches by
  // name do.
  EXPECT_TRUE(Object::FindObjectsOfType<Holder>().empty());

  Ref<GameObject> one = Object::Instantiate(prefab);
  Ref<GameObject> two = Object::Instantiate(prefab);
  ASSERT_TRUE(one && two);
  EXPECT_EQ(one->name(), "Crate(Clone)");
  Ref<Holder> h1 = one->GetComponent<Holder>();
  Ref<Holder> h2 = two->GetComponent<Holder>();
  EXPECT_EQ(h1->awakes, 1);
  EXPECT_TRUE(h1->self == one);
  EXPECT_TRUE(h2->self == two);
  // Writing to one copy must reach neither the other copy nor the template, or later instances
  // would start from 99 instead of 3.
  h1->count = 99;
  EXPECT_EQ(h2->count, 3);
  EXPECT_EQ(prefab->GetComponent<Holder>()->count, 3);
  EXPECT_EQ(prefab->GetComponent<Holder>()->awakes, 0);

  h1->onPing.Invoke();
  EXPECT_EQ(h1->pings, 1) << "a persistent call inside the prefab targets the copy";
  EXPECT_EQ(h2->pings, 0);
  EXPECT_EQ(prefab->GetComponent<Holder>()->pings, 0);
}

TEST_F(PrefabTest, BrokenPrefabsFailTheSceneThatUsesThem) {
  // One prefab name, with the file the error must point to and a part of its message. Faults
  // inside a prefab name the prefab's file, while an unknown or malformed name is charged to the
  // scene that wrote it.
  struct Case {
    const char* prefab;
    const char* file;
    const char* text;
  };
  const Case cases[] = {
      {"prefabs/broken", "prefabs/broken.prefab.json", "unknown component type 'NoSuchComponent'"},
      {"prefabs/loop", "prefabs/loop.prefab.json", "the prefab contains itself"},
      {"prefabs/absent", "scenes/s.scene.json", "unknown prefab 'prefabs/absent'"},
      {"../prefabs/crate", "scenes/s.scene.json", "expected a prefab reference"},
  };
  for (const Case& c : cases) {
    // json::array keeps the single instance wrapped in a list, as "objects" requires.
    json doc = {{"format", 1}, {"objects", json::array({{{"prefab", c.prefab}, {"name", "P"}}})}};
    SceneManager::LoadSceneFromJson("s", doc);
    Step();
    // Further errors are allowed, since one entry that matches both file and text is enough.
    bool found = false;
    for (const DataError& e : SceneManager::lastLoadError())
      found = found || (e.file() == c.file && e.message().find(c.text) != std::string::npos);
    EXPECT_TRUE(found) << c.prefab;
    EXPECT_FALSE(GameObject::Find("P"));
  }
  // Asking for the asset directly gives null as well, so the failure does not depend on a scene
  // being involved.
  EXPECT_FALSE(LoadAsset<GameObject>("prefabs/broken"));
}

TEST_F(PrefabTest, OverrideProblemsNameTheInstancePath) {
  // Four overrides with one mistake apiece: a missing path, an unregistered component, an unknown
  // field, and fields without a component. The errors come back in this order, which the indexes
  // below rely on.
  const json doc = json::parse(R"({ "format": 1, "objects": [ { "prefab": "prefabs/crate", "name": "C", "overrides": [
      { "path": "Nowhere", "active": false },
      { "path": "Lid", "component": "Rigidbody", "fields": { "x": 1 } },
      { "path": "Lid", "component": "Holder", "fields": { "nope": 1 } },
      { "path": "Lid", "fields": { "label": "x" } } ] } ] })");
  SceneManager::LoadSceneFromJson("s", doc);
  Step();
  const std::vector<DataError>& errors = SceneManager::lastLoadError();
  // The size is asserted because the lines below index the list. It also shows that the
  // unregistered component yields one error, with none added for its field "x".
  ASSERT_EQ(errors.size(), 4u) << log().Dump();
  EXPECT_NE(errors[0].message().find("no object at path 'Nowhere'"), std::string::npos);
  // The path joins the instance's name "C" with the override's path "Lid", so the message leads to
  // the right instance.
  EXPECT_EQ(errors[1].objectPath(), "C/Lid");
  EXPECT_NE(errors[1].message().find("unknown component type 'Rigidbody'"), std::string::npos);
  EXPECT_EQ(errors[2].component(), "Holder");
  EXPECT_EQ(errors[2].field(), "nope");
  EXPECT_NE(errors[3].message().find("need a \"component\""), std::string::npos);
}

}  // namespace
}  // namespace engine::test

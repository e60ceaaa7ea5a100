/*
 * Checks how objects are addressed, searched, copied and extended with components. Messages are
 * sent by method name through the registered reflection data, and a receiver keeps a list of what
 * arrived. Lookups are checked against names, paths, types and active state, and cloning against a
 * holder with several kinds of fields. Many checks compare Refs, because the question is often
 * which object came back and not merely whether one did.
 */
#include "Probe.h"

#include "engine/detail/SceneBuild.h"

namespace engine::test {
namespace {

class Receiver : public MonoBehaviour {
public:
  std::vector<std::string> got;
  int routineSteps = 0;
  void Ping() { got.push_back("Ping"); }
  // The argument is stored as ten times its value, cut to an integer, so the text does not depend
  // on float formatting: 2 gives "Scale 20".
  void Scale(float f) { got.push_back("Scale " + std::to_string(static_cast<int>(f * 10))); }
  // Counts once before and once after the yield, so a stop in between leaves the counter at 1.
  Coroutine Run() {
    ++routineSteps;
    co_yield nullptr;
    ++routineSteps;
  }
  static void Reflect(TypeBuilder<Receiver>& b) {
    b.Method("Ping", &Receiver::Ping).Method("Scale", &Receiver::Scale).CoroutineMethod("Run", &Receiver::Run);
  }
};

// Holds one field of each kind that a clone must handle: plain values, text, single references and
// a list of them. The awakes counter is left out of Reflect on purpose of the check below, so a
// clone starts it from zero.
class Holder : public MonoBehaviour {
public:
  int count = 1;
  float speed = 2.0f;
  std::string title = "t";
  Ref<Transform> inner;
  Ref<GameObject> outer;
  std::vector<Ref<Component>> list;
  int awakes = 0;
  void Awake() override { ++awakes; }
  static void Reflect(TypeBuilder<Holder>& b) {
    b.Field("count", &Holder::count)
        .Field("speed", &Holder::speed)
        .Field("title", &Holder::title)
        .Field("inner", &Holder::inner)
        .Field("outer", &Holder::outer)
        .Field("list", &Holder::list);
  }
};

class Body : public MonoBehaviour {};
class NeedsBody : public MonoBehaviour {
public:
  // Adding this component also adds a Body if the object lacks one, and a second NeedsBody on the
  // same object is refused.
  static void Reflect(TypeBuilder<NeedsBody>& b) { b.Requires<Body>().DisallowMultiple(); }
};

class ObjectTest : public EngineFixture {
protected:
  void RegisterTypes(TypeRegistry& r) override {
    r.Register<Probe>("Probe");
    r.Register<Receiver>("Receiver");
    r.Register<Holder>("Holder");
    r.Register<Body>("Body");
    r.Register<NeedsBody>("NeedsBody");
  }
  void SetUp() override {
    Trace().clear();
    EngineFixture::SetUp();
  }
};

TEST_F(ObjectTest, SendMessageReachesDisabledComponentsButNotInactiveObjects) {
  Ref<Receiver> r = Spawn<Receiver>("r");
  r->set_enabled(false);
  r->gameObject()->SendMessage("Ping");
  r->gameObject()->SendMessage("Scale", 2);  // int converts to float
  EXPECT_EQ(r->got, (std::vector<std::string>{"Ping", "Scale 20"}));
  r->gameObject()->SetActive(false);
  r->gameObject()->SendMessage("Ping");
  EXPECT_EQ(r->got.size(), 2u);
}

TEST_F(ObjectTest, SendMessageWithoutReceiverOrArgumentLogsOneErrorEach) {
  Ref<Receiver> r = Spawn<Receiver>("r");
  r->gameObject()->SendMessage("Nobody");
  // This call stays silent because no receiver is required. The three errors come from the unknown
  // name, the missing argument and the string that cannot become a float.
  r->gameObject()->SendMessage("Nobody", {}, SendMessageOptions::DontRequireReceiver);
  r->gameObject()->SendMessage("Scale");
  r->gameObject()->SendMessage("Scale", std::string("x"));
  EXPECT_TRUE(r->got.empty());
  ExpectErrors(3);
}

TEST_F(ObjectTest, SendMessageStartsACoroutineMethodStoppableByName) {
  Ref<Receiver> r = Spawn<Receiver>("r");
  r->gameObject()->SendMessage("Run");
  // The coroutine runs up to its first yield within SendMessage itself, before any frame is
  // stepped.
  EXPECT_EQ(r->routineSteps, 1);
  r->StopCoroutine("Run");
  Step(2);
  EXPECT_EQ(r->routineSteps, 1);
}

TEST_F(ObjectTest, BroadcastAndUpwardsFollowTheHierarchy) {
  Ref<Receiver> top = Spawn<Receiver>("top");
  Ref<Receiver> mid = Spawn<Receiver>("mid", Ref<Transform>(&top->transform()));
  Ref<Receiver> low = Spawn<Receiver>("low", Ref<Transform>(&mid->transform()));
  Ref<Receiver> off = Spawn<Receiver>("off", Ref<Transform>(&top->transform()));
  off->gameObject()->SetActive(false);
  top->gameObject()->BroadcastMessage("Ping");
  EXPECT_EQ(low->got.size(), 1u);
  EXPECT_TRUE(off->got.empty());
  // Going upwards starts with the sender's own object and then visits its parents, so mid and top
  // each receive a second message after the broadcast.
  low->gameObject()->SendMessageUpwards("Ping");
  EXPECT_EQ(top->got.size(), 2u);
  EXPECT_EQ(mid->got.size(), 2u);
}

TEST_F(ObjectTest, FindSeesActiveObjectsByNameAndPath) {
  Ref<GameObject> a = Spawn("A");
  Ref<GameObject> b = Spawn("B", Ref<Transform>(&a->transform()));
  Ref<GameObject> c = Spawn("C", Ref<Transform>(&b->transform()));
  EXPECT_EQ(GameObject::Find("C"), c);
  EXPECT_EQ(GameObject::Find("A/B/C"), c);
  EXPECT_EQ(GameObject::Find("/A/B"), b);
  // A leading slash ties the path to a root object. B is a child of A, so it is not found this way
  // even though it is active.
  EXPECT_FALSE(GameObject::Find("/B"));
  b->SetActive(false);
  EXPECT_FALSE(GameObject::Find("C"));
  EXPECT_FALSE(GameObject::Find("A/B/C"));
  // Unlike GameObject::Find, the search from a Transform also returns inactive objects. Its path
  // starts below the transform it is called on, so A is not part of it.
  EXPECT_EQ(a->transform().Find("B/C"), Ref<Transform>(&c->transform()));
  EXPECT_FALSE(a->transform().Find("B/X"));
}

TEST_F(ObjectTest, FindObjectOfTypeUsesCreationOrderAndActiveObjects) {
  Ref<Receiver> first = Spawn<Receiver>("1");
  Ref<Receiver> second = Spawn<Receiver>("2");
  first->set_enabled(false);
  // A disabled component still counts here. Only deactivating its object takes it out of the
  // search.
  EXPECT_EQ(Object::FindObjectOfType<Receiver>(), first);
  first->gameObject()->SetActive(false);
  EXPECT_EQ(Object::FindObjectOfType<Receiver>(), second);
  EXPECT_EQ(Object::FindObjectsOfType<Receiver>().size(), 1u);
}

TEST_F(ObjectTest, InstantiateCopiesFieldsAndRemapsInnerReferences) {
  Ref<GameObject> outside = Spawn("outside");
  Ref<GameObject> root = Spawn("root");
  Ref<GameObject> child = Spawn("child", Ref<Transform>(&root->transform()));
  child->transform().set_localPosition(Vector3(1, 2, 3));
  Ref<Holder> h = root->AddComponent<Holder>();
  Ref<Probe> childProbe = AddProbe(child, "c");
  h->count = 7;
  h->speed = 0.5f;
  h->title = "copied";
  h->inner = Ref<Transform>(&child->transform());
  h->outer = outside;
  // The first entry lies inside the hierarchy to be cloned and the second outside it, so a single
  // list covers both the remapped and the unchanged case.
  h->list = {Ref<Component>(childProbe), Ref<Component>(outside->GetComponent<Transform>())};
  // Cloning a component clones its whole object with the children and returns the matching
  // component of the copy.
  Ref<Holder> copy = Object::Instantiate(h);
  ASSERT_TRUE(copy);
  // The original has already counted its own Awake. A copied counter would read 2 here.
  EXPECT_EQ(copy->awakes, 1);
  EXPECT_EQ(copy->gameObject()->name(), "root(Clone)");
  EXPECT_EQ(copy->count, 7);
  EXPECT_EQ(copy->speed, 0.5f);
  EXPECT_EQ(copy->title, "copied");
  ASSERT_TRUE(copy->inner);
  // A reference into the cloned hierarchy must point to the clone's own child, while the reference
  // to the outside object is kept as it is.
  EXPECT_FALSE(copy->inner == h->inner);
  EXPECT_EQ(copy->inner->gameObject()->name(), "child");
  EXPECT_EQ(copy->inner->localPosition(), Vector3(1, 2, 3));
  EXPECT_TRUE(copy->inner->IsChildOf(Ref<Transform>(&copy->transform())));
  EXPECT_EQ(copy->outer, outside);
  ASSERT_EQ(copy->list.size(), 2u);
  EXPECT_EQ(copy->list[0]->gameObject(), copy->inner->gameObject());
  EXPECT_EQ(copy->list[1], h->list[1]);
}

TEST_F(ObjectTest, RequiredComponentsAreAddedAndMultiplesRefused) {
  Ref<GameObject> go = Spawn("go");
  go->AddComponent<NeedsBody>();
  EXPECT_TRUE(go->GetComponent<Body>());
  EXPECT_FALSE(go->AddComponent<NeedsBody>());
  EXPECT_FALSE(go->AddComponent<Transform>());
  // The three are the Transform, the Body that was added automatically and the first NeedsBody.
  // The refused adds leave nothing behind.
  EXPECT_EQ(go->GetComponents<Component>().size(), 3u);
  ExpectErrors(2);
}

// GetComponent keeps its recent answers by type: each must follow the components added and removed
// since, also when more types are asked for than it keeps.
TEST_F(ObjectTest, GetComponentFollowsAddedAndRemovedComponents) {
  Ref<GameObject> go = Spawn("go");
  Ref<GameObject> other = Spawn("other");
  // Asking before anything has been added gives a null answer that could be kept, and the adds
  // below must replace it.
  EXPECT_FALSE(go->GetComponent<Body>());
  EXPECT_FALSE(go->GetComponent<MonoBehaviour>());
  Ref<Holder> holder = go->AddComponent<Holder>();
  Ref<Body> body = go->AddComponent<Body>();
  Ref<Body> otherBody = other->AddComponent<Body>();
  EXPECT_TRUE(go->GetComponent<Body>() == body);
  // Asked for by base type, the first matching component in the order of adding wins, so the
  // holder comes before the body.
  EXPECT_TRUE(go->GetComponent<MonoBehaviour>() == holder);
  const Ref<Transform> transform(&go->transform());
  // Nine types are asked for on one object in each round. Repeating the round checks answers that
  // were pushed out and looked up again, and the other object's Body checks that answers are not
  // mixed between objects.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    EXPECT_TRUE(go->GetComponent<Component>() == transform);
    EXPECT_TRUE(go->GetComponent<Transform>() == transform);
    EXPECT_TRUE(go->GetComponent<Behaviour>() == holder);
    EXPECT_TRUE(go->GetComponent<MonoBehaviour>() == holder);
    EXPECT_TRUE(go->GetComponent<Holder>() == holder);
    EXPECT_TRUE(go->GetComponent<Body>() == body);
    EXPECT_FALSE(go->GetComponent<Probe>());
    EXPECT_FALSE(go->GetComponent<Receiver>());
    EXPECT_FALSE(go->GetComponent<NeedsBody>());
    EXPECT_TRUE(other->GetComponent<Body>() == otherBody);
  }
  Object::DestroyImmediate(holder);
  EXPECT_FALSE(go->GetComponent<Holder>());
  // With the holder gone, the body is the first MonoBehaviour. The receiver added next comes after
  // it and must not take its place.
  EXPECT_TRUE(go->GetComponent<MonoBehaviour>() == body);
  Ref<Receiver> receiver = go->AddComponent<Receiver>();
  EXPECT_TRUE(go->GetComponent<Receiver>() == receiver);
  EXPECT_TRUE(go->GetComponent<MonoBehaviour>() == body);
  Object::Destroy(body);
  // Destroy takes effect at the end of the frame, so one has to pass before the lookups change.
  StepFrame(0.02);
  EXPECT_FALSE(go->GetComponent<Body>());
  EXPECT_TRUE(go->GetComponent<MonoBehaviour>() == receiver);
  EXPECT_TRUE(other->GetComponent<Body>() == otherBody);
}

TEST_F(ObjectTest, RegisteringANameTwiceIsAnError) {
  EXPECT_THROW(engine().types().Register<Body>("Body"), EngineError);
  // The parameter count comes from the signature of the registered method, as Reflect passes only
  // a name and a pointer.
  EXPECT_EQ(engine().types().Find("Receiver")->FindMethod("Scale")->parameterCount, 1);
}

TEST_F(ObjectTest, DontDestroyOnLoadMovesRootsOnly) {
  Ref<GameObject> root = Spawn("root");
  Ref<GameObject> child = Spawn("child", Ref<Transform>(&root->transform()));
  // A child cannot be moved on its own: the call logs a warning and leaves it in its scene. Moving
  // the root then takes the child along.
  Object::DontDestroyOnLoad(child);
  EXPECT_NE(child->sceneIndex(), detail::kPersistentScene);
  Object::DontDestroyOnLoad(root);
  EXPECT_EQ(child->sceneIndex(), detail::kPersistentScene);
  EXPECT_EQ(GameObject::Find("child"), child);
  EXPECT_EQ(log().Count(LogLevel::Warning), 1);
}

}  // namespace
}  // namespace engine::test

/*
 * Loads scenes from inline JSON and from files, and checks that objects, fields, references and
 * events arrive as written, or that a faulty scene changes nothing. Everything holds the field
 * types to be read, Receiver is the target of references and events, and EarlyReceiver tests the
 * Awake order. The test types are registered through RegisterTypes before a scene can name them.
 * The Awake messages go into one static list, which SetUp clears. LoadScene only files a request,
 * so the switch is seen after the next Step.
 */
#include <array>
#include <string>
#include <vector>

#include "DataFixture.h"
#include "engine/LayerMask.h"
#include "engine/Math.h"
#include "engine/TextAsset.h"

namespace engine::test {
namespace {

using json = nlohmann::json;

// One list for the whole program, filled by both receiver types so that their relative order can
// be compared. It outlives a test and must be cleared before the next.
std::vector<std::string>& Awakes() {
  static std::vector<std::string> log;
  return log;
}

// The gap before 5 means that a value's number differs from its position, so code that confused
// the two would not read "Fast" correctly.
enum class Mode { Off = 0, Slow = 1, Fast = 5 };

// Plain struct, no component, that data may nest in a field or a list. It is registered as "Step",
// the name that error messages use, and holds a reference to show that those resolve inside
// structs too.
struct StepData {
  float duration = 0.0f;
  std::string label;
  Ref<GameObject> target;
};


// Target of references and persistent calls. Its methods take no argument, one argument of various
// types, or two, and each call with an effect leaves a trace in a field that the test reads back.
class Receiver : public MonoBehaviour {
public:
  int hits = 0;
  // Starts at -1 so that a call passing 0 could be told from no call at all.
  int lastInt = -1;
  bool flag = false;
  std::string text;
  int routines = 0;
  // Not reflected, so only Awake can fill it.
  Ref<GameObject> seenInAwake;
  Ref<GameObject> partner;

  void Awake() override {
    Awakes().push_back("Receiver:" + gameObject()->name());
    // Copies the reference as it stands at this moment. Had it been resolved after Awake, the copy
    // would stay null even though partner ends up set.
    seenInAwake = partner;
  }
  void Hit() { ++hits; }
  void SetInt(int v) { lastInt = v; }
  void SetFlag(bool v) { flag = v; }
  void SetText(std::string v) { text = std::move(v); }
  // Exists so that an event can name a method with too many parameters, which the loader must
  // report.
  void Two(int, int) {}
  Coroutine Routine() {
    // Counts when the body runs and not when the coroutine object is created. The test reads 1
    // right after the event fires, so the body has to start within that call.
    ++routines;
    co_return;
  }
  // Events find methods by these strings. Routine is registered separately as a coroutine because
  // data starts it by name through StartCoroutine.
  static void Reflect(TypeBuilder<Receiver>& b) {
    b.Field("partner", &Receiver::partner)
        .Method("Hit", &Receiver::Hit)
        .Method("SetInt", &Receiver::SetInt)
        .Method("SetFlag", &Receiver::SetFlag)
        .Method("SetText", &Receiver::SetText)
        .Method("Two", &Receiver::Two)
        .CoroutineMethod("Routine", &Receiver::Routine);
  }
};

// Has no fields to reflect. It is written after Receiver in the scene, so being first in the Awake
// list can only come from its execution order.
class EarlyReceiver : public MonoBehaviour {
public:
  void Awake() override { Awakes().push_back("EarlyReceiver:" + gameObject()->name()); }
};

// Has fields for the value types the loader reads, some of them twice where data has two ways to
// write the value, such as an enum by name or by number and a curve inline or from an asset.
class Everything : public MonoBehaviour {
public:
  bool flag = false;
  int count = 0;
  float speed = 0.0f;
  double precise = 0.0;
  std::string title = "default";
  Mode mode = Mode::Off;
  Mode modeByNumber = Mode::Off;
  Vector2 v2;
  Vector3 v3;
  Vector4 v4;
  Quaternion q;
  Quaternion qEuler;
  Color color;
  Color hex;
  Rect rect;
  LayerMask mask;
  LayerMask maskByName;
  AnimationCurve curve;
  AnimationCurve curveAsset;
  std::vector<int> list;
  // A fixed size means data must give exactly three numbers. The failing scene gives two and
  // expects an error, while a vector takes any length.
  std::array<float, 3> triple{};
  StepData step;
  std::vector<StepData> steps;
  Ref<GameObject> other;
  Ref<Receiver> receiver;
  Ref<Transform> deep;
  Ref<TextAsset> text;
  Ref<Receiver> none;
  UnityEvent<> onFire;
  UnityEvent<int> onCount;
  // Reflected but left out of the scene's JSON, to show that a field the data does not mention
  // keeps its default.
  std::string untouched = "kept";

  static void Reflect(TypeBuilder<Everything>& b) {
    // A field added to Everything must also be listed here, or data that names it is reported as
    // an unknown field.
    b.Field("flag", &Everything::flag).Field("count", &Everything::count).Field("speed", &Everything::speed)
        .Field("precise", &Everything::precise).Field("title", &Everything::title).Field("mode", &Everything::mode)
        .Field("modeByNumber", &Everything::modeByNumber).Field("v2", &Everything::v2).Field("v3", &Everything::v3)
        .Field("v4", &Everything::v4).Field("q", &Everything::q).Field("qEuler", &Everything::qEuler)
        .Field("color", &Everything::color).Field("hex", &Everything::hex).Field("rect", &Everything::rect)
        .Field("mask", &Everything::mask).Field("maskByName", &Everything::maskByName)
        .Field("curve", &Everything::curve).Field("curveAsset", &Everything::curveAsset)
        .Field("list", &Everything::list).Field("triple", &Everything::triple).Field("step", &Everything::step)
        .Field("steps", &Everything::steps).Field("other", &Everything::other)
        .Field("receiver", &Everything::receiver).Field("deep", &Everything::deep).Field("text", &Everything::text)
        .Field("none", &Everything::none).Field("onFire", &Everything::onFire).Field("onCount", &Everything::onCount)
        .Field("untouched", &Everything::untouched);
  }
};

class SceneLoadTest : public DataFixture {
protected:
  void SetUp() override {
    // The list is static and still holds the names from the previous test. It is emptied before
    // the base set-up, so the order check starts from nothing.
    Awakes().clear();
    DataFixture::SetUp();
  }
  void RegisterTypes(TypeRegistry& r) override {
    // Maps the names that data may use to values. A name outside this table gives an "unknown Mode
    // value" error.
    r.RegisterEnum<Mode>("Mode", {{"Off", Mode::Off}, {"Slow", Mode::Slow}, {"Fast", Mode::Fast}});
    r.RegisterStruct<StepData>("Step")
        .Field("duration", &StepData::duration)
        .Field("label", &StepData::label)
        .Field("target", &StepData::target);
    r.Register<Receiver>("Receiver");
    r.Register<EarlyReceiver>("EarlyReceiver");
    r.Register<Everything>("Everything");
  }

  // A valid scene with varied ways of writing values. Root comes first yet refers to ids 10 and 11
  // further down, and Target refers back to 1, so references can be resolved only after the
  // objects have been created. The failing test loads it too, as the scene that must survive.
  static json HappyScene() {
    return json::parse(R"({ "format": 1, "objects": [
      { "id": 1, "name": "Root", "tag": "Player", "layer": "Track", "static": true,
        "transform": { "position": [1, 2, 3], "euler": [0, 90, 0], "scale": [2, 2, 2] },
        "components": [
          { "type": "Everything", "id": 2, "fields": {
              "flag": true, "count": -7, "speed": 1.5, "precise": 0.1, "title": "hello",
              "mode": "Fast", "modeByNumber": 1, "v2": [1, 2], "v3": [1, 2, 3], "v4": [1, 2, 3, 4],
              "q": [0, 0, 0, 1], "qEuler": { "euler": [0, 0, 90] }, "color": [0.5, 0.25, 1, 1],
              "hex": "#FF000080", "rect": [1, 2, 3, 4], "mask": 6, "maskByName": ["Track", "Terrain"],
              "curve": { "keys": [[0, 0, 0, 0], [1, 1, 0, 0]] }, "curveAsset": "assets/curves/ramp",
              "list": [3, 1, 2], "triple": [1, 2, 3],
              "step": { "duration": 0.5, "label": "one", "target": { "ref": 10 } },
              "steps": [ { "duration": 1 }, { "label": "two", "target": null } ],
              "other": { "ref": 10 }, "receiver": { "ref": 10 },
              "deep": { "ref": 10, "path": "Inner/Leaf", "component": "Transform" },
              "text": "resources/texts/hello", "none": null },
            "events": {
              "onFire": [ { "target": { "ref": 11 }, "method": "Hit" },
                          { "target": { "ref": 11 }, "method": "SetFlag", "arg": true },
                          { "target": { "ref": 11 }, "method": "SetText", "arg": "from data" },
                          { "target": { "ref": 11 }, "method": "StartCoroutine", "arg": "Routine" } ],
              "onCount": [ { "target": { "ref": 11 }, "method": "SetInt", "dynamic": true } ] } } ] },
      { "id": 10, "name": "Target", "components": [
          { "type": "Receiver", "id": 11, "fields": { "partner": { "ref": 1 } } },
          { "type": "EarlyReceiver" } ],
        "children": [ { "name": "Inner", "children": [ { "name": "Leaf" } ] } ] } ] })");
  }
};

TEST_F(SceneLoadTest, EveryFieldEncodingIsReadAndReferencesResolveBeforeAwake) {
  int loadedEvents = 0;
  // The listener checks the scene's name and counts calls, so a second or a missing notification
  // would show up below.
  SceneManager::sceneLoaded().AddListener([&](Scene s) {
    ++loadedEvents;
    EXPECT_EQ(s.name(), "happy");
  });
  LoadNow("happy", HappyScene());
  ASSERT_TRUE(SceneManager::lastLoadError().empty()) << log().Dump();
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "happy");
  EXPECT_EQ(loadedEvents, 1);

  Ref<GameObject> root = GameObject::Find("Root");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->tag(), "Player");
  // The file writes the layer as "Track" and the project settings turn that into number 11.
  EXPECT_EQ(root->layer(), 11);
  EXPECT_TRUE(root->isStatic());
  EXPECT_EQ(root->transform().localPosition(), Vector3(1, 2, 3));
  EXPECT_EQ(root->transform().localScale(), Vector3(2, 2, 2));
  EXPECT_NEAR(root->transform().localEulerAngles().y, 90.0f, 1e-3f);

  Ref<Everything> e = root->GetComponent<Everything>();
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->flag);
  EXPECT_EQ(e->count, -7);
  EXPECT_EQ(e->speed, 1.5f);
  EXPECT_EQ(e->precise, 0.1);
  EXPECT_EQ(e->title, "hello");
  EXPECT_EQ(e->mode, Mode::Fast);
  // Data gives the number 1, which stands for Slow.
  EXPECT_EQ(e->modeByNumber, Mode::Slow);
  EXPECT_EQ(e->v2.y, 2.0f);
  EXPECT_EQ(e->v3.z, 3.0f);
  EXPECT_EQ(e->v4.w, 4.0f);
  EXPECT_EQ(e->q.w, 1.0f);
  // A turn of 90 degrees about z has z = sin(45°), about 0.7071, so the Euler form was converted
  // and not copied.
  EXPECT_NEAR(e->qEuler.z, 0.70710677f, 1e-6f);
  EXPECT_EQ(e->color.g, 0.25f);
  EXPECT_EQ(e->hex.r, 1.0f);
  // The last two hex digits are alpha: 0x80 is 128, so 128 / 255, about 0.502.
  EXPECT_NEAR(e->hex.a, 128.0f / 255.0f, 1e-6f);
  EXPECT_EQ(e->rect.height, 4.0f);
  EXPECT_EQ(e->mask.value, 6);
  // A list of layer names becomes one bit each: layers 11 and 12 give 2048 + 4096 = 6144. A plain
  // number such as 6 above is taken as the finished mask.
  EXPECT_EQ(e->maskByName.value, (1 << 11) | (1 << 12));
  EXPECT_EQ(e->curve.length(), 2);
  EXPECT_EQ(e->curveAsset.length(), 2);
  // The inline form gives only keys, while the asset brings its wrap mode along, which shows that
  // the whole curve was read.
  EXPECT_EQ(e->curveAsset.postWrapMode, WrapMode::Loop);
  EXPECT_EQ(e->list, (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(e->triple[2], 3.0f);
  EXPECT_EQ(e->step.label, "one");
  ASSERT_EQ(e->steps.size(), 2u);
  // The first entry sets only a duration and the second only a label and a null target, so entries
  // of a list may leave members out.
  EXPECT_EQ(e->steps[0].duration, 1.0f);
  EXPECT_EQ(e->steps[1].label, "two");
  EXPECT_EQ(e->untouched, "kept");

  Ref<GameObject> target = GameObject::Find("Target");
  EXPECT_TRUE(e->other == target);
  EXPECT_TRUE(e->step.target == target);
  // The data refers to id 10, the game object, and the field's type makes the loader pick the
  // Receiver on it.
  EXPECT_TRUE(e->receiver == target->GetComponent<Receiver>());
  // The path is followed from object 10 down through Inner to Leaf, and the Transform found there
  // is stored.
  EXPECT_EQ(e->deep->gameObject()->name(), "Leaf");
  ASSERT_TRUE(e->text);
  EXPECT_EQ(e->text->text(), "hello, world\nsecond line\n");
  EXPECT_FALSE(e->none);

  Ref<Receiver> r = target->GetComponent<Receiver>();
  EXPECT_TRUE(r->seenInAwake == root) << "references are resolved before any Awake";
  EXPECT_EQ(e->onFire.GetPersistentEventCount(), 4);
  // One Invoke runs the four stored calls with the arguments fixed in the data: none, true, a
  // string and the coroutine's name.
  e->onFire.Invoke();
  EXPECT_EQ(r->hits, 1);
  EXPECT_TRUE(r->flag);
  EXPECT_EQ(r->text, "from data");
  EXPECT_EQ(r->routines, 1);
  // This call is marked dynamic, so it passes on the value given to Invoke instead of one from the
  // data.
  e->onCount.Invoke(42);
  EXPECT_EQ(r->lastInt, 42);

  // The execution order (-50) puts EarlyReceiver's Awake first though it comes later in the file.
  ASSERT_EQ(Awakes().size(), 2u);
  EXPECT_EQ(Awakes()[0], "EarlyReceiver:Target");
  EXPECT_EQ(Awakes()[1], "Receiver:Target");
}

// One expected error. The first three texts must match exactly, while the last need only occur in
// the message. Empty text means that the error belongs to no component or to no single field.
struct Problem {
  const char* objectPath;
  const char* component;
  const char* field;
  const char* text;
};

TEST_F(SceneLoadTest, FailingFileKeepsCurrentSceneAndListsEveryProblem) {
  LoadNow("happy", HappyScene());
  ASSERT_TRUE(SceneManager::lastLoadError().empty());
  // Taken before the failed load, since comparing the number of roots afterwards also reveals
  // stray objects whose names the test does not look up.
  const std::size_t rootsBefore = SceneManager::GetActiveScene().GetRootGameObjects().size();

  // Packs many mistakes into one file to show that the loader goes on after the first. Object C is
  // valid: its Receiver with id 5 gives the bad event calls a real target, so they fail on the
  // method or argument and not on the reference.
  const json bad = json::parse(R"({ "format": 1, "objects": [
    { "id": 1, "name": "A", "tag": "NoSuchTag", "layer": "NoSuchLayer",
      "components": [ { "type": "Missing" },
                      { "type": "Everything", "fields": { "nope": 1, "count": "seven", "speed": true,
                        "triple": [1, 2], "count2": 1 } } ] },
    { "id": 1, "name": "B", "components": [ { "type": "Everything", "fields": {
        "other": { "ref": 99 }, "mode": "Sideways", "count": 3000000000,
        "steps": [ { "duration": 1 }, { "length": 2 } ] },
        "events": { "onFire": [ { "target": { "ref": 5 }, "method": "NoMethod" },
                                { "target": { "ref": 5 }, "method": "Two", "arg": 1 },
                                { "target": { "ref": 5 }, "method": "SetInt", "arg": "text" } ] } } ] },
    { "name": "C", "components": [ { "type": "Receiver", "id": 5 } ] } ] })");
  // Drops what the first load logged, so the messages found below belong to the bad scene.
  log().Clear();
  LoadNow("bad", bad);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Scene 'bad' was not loaded"));
  EXPECT_TRUE(log().Contains(LogLevel::Error, "scenes/bad.scene.json: B [Everything] .other: dangling reference"));

  EXPECT_EQ(SceneManager::GetActiveScene().name(), "happy");
  EXPECT_TRUE(GameObject::Find("Root"));
  EXPECT_FALSE(GameObject::Find("A"));
  EXPECT_FALSE(GameObject::Find("C"));
  EXPECT_EQ(SceneManager::GetActiveScene().GetRootGameObjects().size(), rootsBefore);
  // The one Receiver is from the happy scene. A leftover from C would make it two.
  EXPECT_TRUE(Object::FindObjectsOfType<Receiver>().size() == 1u) << "nothing half-built remains";

  // The paths point into lists, as in steps[1].length for the second step. The count of 3000000000
  // exceeds the int32 maximum of 2147483647 and must be reported, not wrapped.
  const Problem expected[] = {
      {"A", "", "tag", "unknown tag 'NoSuchTag'"},
      {"A", "", "layer", "unknown layer 'NoSuchLayer'"},
      {"A", "Missing", "", "unknown component type 'Missing'"},
      {"A", "Everything", "nope", "unknown field"},
      {"A", "Everything", "count", "expected an integer, found a string"},
      {"A", "Everything", "speed", "expected a number"},
      {"A", "Everything", "triple", "expected 3 elements"},
      {"B", "", "id", "duplicate id 1"},
      {"B", "Everything", "other", "dangling reference"},
      {"B", "Everything", "mode", "unknown Mode value 'Sideways'"},
      {"B", "Everything", "count", "int32 range"},
      {"B", "Everything", "steps[1].length", "unknown field of Step"},
      {"B", "Everything", "onFire[0]", "unknown method 'NoMethod' on Receiver"},
      {"B", "Everything", "onFire[1]", "takes 2 arguments"},
      {"B", "Everything", "onFire[2]", "does not suit"},
  };
  const std::vector<DataError>& errors = SceneManager::lastLoadError();
  // Looks for each problem anywhere in the list, so the order of the errors is left open.
  for (const Problem& p : expected) {
    bool found = false;
    for (const DataError& e : errors)
      found = found || (e.file() == "scenes/bad.scene.json" && e.objectPath() == p.objectPath &&
                        e.component() == p.component && e.field() == p.field &&
                        e.message().find(p.text) != std::string::npos);
    EXPECT_TRUE(found) << p.objectPath << " [" << p.component << "] ." << p.field << ": " << p.text;
  }
  std::string all;
  for (const DataError& e : errors) all += std::string(e.what()) + "\n";
  // The exact total catches surplus errors that the search above would not notice: 15 listed ones
  // and the unknown field "count2" make 16.
  EXPECT_EQ(errors.size(), std::size(expected) + 1) << all;  // + count2
}

TEST_F(SceneLoadTest, PersistentObjectsSurviveAndOldSceneObjectsGo) {
  LoadNow("first", json::parse(R"({ "format": 1, "objects": [ { "name": "Keeper" }, { "name": "Gone" } ] })"));
  Ref<GameObject> keeper = GameObject::Find("Keeper");
  Ref<GameObject> gone = GameObject::Find("Gone");
  // Must happen before the next load. Keeper then outlives its scene, while Gone, which came from
  // the same scene, is destroyed with it.
  Object::DontDestroyOnLoad(keeper);
  SceneManager::LoadScene("second");
  Step();
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "second");
  // The index is the scene's place in the project's list, counted from 0, so "second" is 1.
  EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 1);
  EXPECT_TRUE(keeper);
  EXPECT_FALSE(gone);
  EXPECT_TRUE(GameObject::Find("SecondRoot/Child"));
}

TEST_F(SceneLoadTest, LastRequestOfAFrameWins) {
  EXPECT_TRUE(SceneManager::LoadScene("first"));
  // Requests by index and by name share one pending slot, so this one replaces "first", with a
  // warning and no error.
  EXPECT_TRUE(SceneManager::LoadScene(1));
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "replaces the pending load of 'first'"));
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Untitled") << "nothing happens before the next frame";
  Step();
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "second");
  EXPECT_FALSE(GameObject::Find("FirstRoot"));
  // Another frame shows that the replaced request was dropped and not merely postponed.
  Step();
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "second");
}

TEST_F(SceneLoadTest, RefusedAndMissingScenes) {
  // Unlisted names and indexes outside 0 to 3 are refused at once, with one logged error each and
  // no frame needed.
  EXPECT_FALSE(SceneManager::LoadScene("not_listed"));
  EXPECT_FALSE(SceneManager::LoadScene(99));
  EXPECT_FALSE(SceneManager::LoadScene(-1));
  EXPECT_EQ(log().Count(LogLevel::Error), 3);

  // The name is listed, so the request is accepted. That the file is missing comes out only when
  // the frame tries to load it, and the current scene stays.
  EXPECT_TRUE(SceneManager::LoadScene("no_file"));
  Step();
  ASSERT_EQ(SceneManager::lastLoadError().size(), 1u);
  EXPECT_EQ(SceneManager::lastLoadError()[0].file(), "scenes/no_file.scene.json");
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Untitled");
  EXPECT_EQ(SceneManager::sceneCountInBuildSettings(), 4);
}

TEST_F(SceneLoadTest, RectBlockNeedsARegisteredRectTransform) {
  // This fixture registers no RectTransform, so a "rect" block must fail the scene with a clear
  // message and not be ignored.
  LoadNow("ui", json::parse(R"({ "format": 1, "objects": [ { "name": "Panel", "rect": { "sizeDelta": [1, 2] } } ] })"));
  ASSERT_EQ(SceneManager::lastLoadError().size(), 1u);
  EXPECT_EQ(SceneManager::lastLoadError()[0].message(), "RectTransform is not available");
}

}  // namespace
}  // namespace engine::test

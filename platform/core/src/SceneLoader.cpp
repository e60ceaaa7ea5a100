/*
 * Turns parsed scene and prefab JSON into objects that are not yet awakened, and loads prefab
 * templates as assets. A plain entry is created, configured and then recursed into; a prefab entry
 * is cloned from its template and adjusted by overrides. References to other objects stay pending
 * in the shared FieldReadContext, so ResolveReferences must run after the last BuildObject, once
 * the ids are known. Problems are collected in that context together with the current path,
 * component and field, and building goes on where it can, so that one pass reports many of them.
 */
#include "SceneLoader.h"

#include <algorithm>
#include <limits>
#include <set>

#include "engine/Asset.h"
#include "engine/Engine.h"
#include "engine/LayerMask.h"
#include "engine/ProjectSettings.h"
#include "engine/Reflection.h"
#include "engine/Transform.h"
#include "engine/detail/SceneBuild.h"

namespace engine::detail {

namespace {

using json = nlohmann::json;

bool KeyAllowed(std::string_view key, std::initializer_list<std::string_view> allowed) {
  for (std::string_view a : allowed)
    if (a == key) return true;
  return false;
}

const std::initializer_list<std::string_view> kObjectKeys = {
    "id", "name", "tag", "layer", "active", "static", "transform", "rect", "components", "children"};
const std::initializer_list<std::string_view> kPrefabEntryKeys = {
    "id", "prefab", "name", "tag", "layer", "active", "static", "transform", "overrides"};

std::string JoinPath(const std::string& parent, const std::string& name) {
  return parent.empty() ? name : parent + "/" + name;
}

// The nested prefab references being loaded: a prefab that contains itself is an error, not a loop.
std::vector<std::string>& PrefabLoadStack() {
  static std::vector<std::string> stack;
  return stack;
}

// Lets a reference id name either an object or one of its components: both lead to the object from
// which a path or component search starts. Gives null for other kinds of target.
GameObject* OwnerOf(const Ref<Object>& target) {
  if (Ref<GameObject> go = target.As<GameObject>()) return go.get();
  if (Ref<Component> c = target.As<Component>()) return c->ownerUnchecked();
  return nullptr;
}

std::string TooDeep() { return "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels"; }

// The first and the last names of a path that may be a thousand levels long.
std::string ShortPath(const std::string& path) {
  // A path with fewer than two slashes is returned whole. In "A/B/C/D" the first slash is at 1 and
  // the last at 5, which gives "A/.../D".
  const std::size_t first = path.find('/');
  const std::size_t last = path.rfind('/');
  if (first == std::string::npos || first == last) return path;
  return path.substr(0, first) + "/.../" + path.substr(last + 1);
}

// Levels of a hierarchy (1 for a lone object), walked without recursion.
int HeightOf(GameObject& root) {
  int height = 0;
  std::vector<std::pair<GameObject*, int>> stack{{&root, 1}};
  while (!stack.empty()) {
    auto [go, level] = stack.back();
    stack.pop_back();
    // The visiting order does not matter, because each stack entry carries its own level: a root,
    // its child and its grandchild are pushed with 1, 2 and 3, so the height is 3.
    height = std::max(height, level);
    for (Transform* child : go->transform().children()) stack.emplace_back(&OwnerObject(*child), level + 1);
  }
  return height;
}

// Takes the first match in component order. IsA is used rather than equality, so a component of a
// derived type also answers for its base; components without type info are passed over.
Component* FirstComponentOf(GameObject& go, const TypeInfo& type) {
  for (Component* c : go.components())
    if (c->typeInfo() && c->typeInfo()->IsA(type)) return c;
  return nullptr;
}

}  // namespace

// Sets the position under which the next ctx_.Error is reported. The three parts are replaced
// together, so leaving out component or field clears it; callers use At(path) to step back out of
// a block.
void SceneFileBuilder::At(const std::string& objectPath, const std::string& component, const std::string& field) {
  ctx_.objectPath = objectPath;
  ctx_.component = component;
  ctx_.field = field;
}

// An entry without an id is fine; it just cannot be the target of a reference. Only the field part
// of the error position is changed here, and it is put back at the end.
void SceneFileBuilder::RegisterId(const json& entry, const Ref<Object>& target) {
  if (!entry.contains("id")) return;
  const json& id = entry["id"];
  const std::string saved = ctx_.field;
  ctx_.field = "id";
  // The type test comes first, so the number is read just for integers. Comparing as long long
  // catches a value such as 2147483648, one above the int32 maximum, before get<int> could narrow
  // it.
  if (!id.is_number_integer() || id.get<long long>() < std::numeric_limits<int>::min() ||
      id.get<long long>() > std::numeric_limits<int>::max()) {
    ctx_.Error("an id is an int32 integer");
  } else if (!ctx_.ids.emplace(id.get<int>(), target).second) {
    // emplace leaves the first holder of the id in place, so pending references still resolve to
    // it while the duplicate is reported.
    ctx_.Error("duplicate id " + std::to_string(id.get<int>()));
  }
  ctx_.field = saved;
}

// Builds an entry and its subtree depth first. A null result means that no object was made, but a
// returned object can still have had faulty parts that were reported and skipped. Callers must
// therefore judge success by the context's errors, not by the result.
Ref<GameObject> SceneFileBuilder::BuildObject(const json& entry, GameObject* parent, const std::string& parentPath) {
  At(parentPath);
  if (!entry.is_object()) {
    ctx_.Error("an object entry must be a JSON object");
    return {};
  }
  // Raises level_ while this call runs and lowers it again on whichever return is taken. A root is
  // built at level 1, its child at level 2.
  struct Level {
    int& level;
    explicit Level(int& l) : level(++l) {}
    ~Level() { --level; }
  } level(level_);
  if (entry.contains("prefab")) return BuildPrefabInstance(entry, parent, parentPath);

  // A name of the wrong type leaves this default in place, so the rest of the entry is still built
  // and checked.
  std::string name = "GameObject";
  if (entry.contains("name")) {
    if (entry["name"].is_string()) name = entry["name"].get<std::string>();
    else At(parentPath, "", "name"), ctx_.Error("expected a string");
  }
  const std::string path = JoinPath(parentPath, name);
  At(path);
  for (const auto& [key, value] : entry.items())
    if (!KeyAllowed(key, kObjectKeys)) At(path, "", key), ctx_.Error("unknown key of an object");

  const bool rect = entry.contains("rect");
  const TypeInfo* rectType = nullptr;
  if (rect) {
    rectType = ctx_.types().Find("RectTransform");
    if (!rectType || !rectType->isTransform || !rectType->factory) {
      At(path, "RectTransform", "rect");
      ctx_.Error("RectTransform is not available");
      // The object is still created, so its components and children get checked too. Clearing the
      // type skips ApplyRect below, which would otherwise look for rect fields on a transform that
      // may not have them.
      rectType = nullptr;
    }
  }
  Ref<GameObject> go = CreateObjectUnawakened(name, parent, scene_, rectType);
  RegisterId(entry, go);
  ApplyObjectSettings(entry, *go, false);
  // Passes rect, not rectType: when the entry has a rect block, position and scale are refused
  // here even if RectTransform was not available.
  if (entry.contains("transform")) ApplyTransform(entry["transform"], *go, rect);
  if (rectType) ApplyRect(entry["rect"], *go);
  if (entry.contains("components")) BuildComponents(entry["components"], *go);
  if (entry.contains("children")) {
    const json& children = entry["children"];
    if (!children.is_array()) {
      At(path, "", "children");
      ctx_.Error("expected an array of objects");
    } else if (!children.empty() && level_ >= kMaxObjectDepth) {
      // An object at level 1000 may exist but may not have children; an empty array is still
      // accepted there. The path is shortened because it can hold a thousand names by now.
      At(ShortPath(path), "", "children");
      ctx_.Error(TooDeep());
    } else {
      // The result can be dropped: the child is created under the parent passed in, and its
      // problems are already in the context.
      for (const json& child : children) BuildObject(child, go.get(), path);
    }
  }
  return go;
}

// The keys are handled independently, and a bad value leaves its setting untouched. For a new
// object that is the default, for a prefab instance the value cloned from the template.
void SceneFileBuilder::ApplyObjectSettings(const json& entry, GameObject& go, bool prefabEntry) {
  const std::string path = ctx_.objectPath;
  if (entry.contains("tag")) {
    At(path, "", "tag");
    const json& tag = entry["tag"];
    if (!tag.is_string()) ctx_.Error("expected a tag name");
    else if (!ProjectSettings::Current().HasTag(tag.get<std::string>())) ctx_.Error("unknown tag '" + tag.get<std::string>() + "'");
    else go.set_tag(tag.get<std::string>());
  }
  if (entry.contains("layer")) {
    At(path, "", "layer");
    const json& layer = entry["layer"];
    if (layer.is_number_integer()) {
      // Read as long long so that a number like 4294967296 fails the range test instead of being
      // narrowed to layer 0.
      const long long n = layer.get<long long>();
      if (n < 0 || n >= ProjectSettings::kLayerCount) ctx_.Error("layer numbers are 0 to 31");
      else go.set_layer(static_cast<int>(n));
    } else if (layer.is_string()) {
      const int n = ProjectSettings::Current().NameToLayer(layer.get<std::string>());
      if (n < 0) ctx_.Error("unknown layer '" + layer.get<std::string>() + "'");
      else go.set_layer(n);
    } else {
      ctx_.Error("expected a layer number or name");
    }
  }
  if (entry.contains("active")) {
    At(path, "", "active");
    if (!entry["active"].is_boolean()) ctx_.Error("expected a boolean");
    else SetActiveUnawakened(go, entry["active"].get<bool>());
  }
  if (entry.contains("static")) {
    At(path, "", "static");
    if (!entry["static"].is_boolean()) ctx_.Error("expected a boolean");
    else go.set_isStatic(entry["static"].get<bool>());
  }
  (void)prefabEntry;
  At(path);
}

void SceneFileBuilder::ApplyTransform(const json& block, GameObject& go, bool rect) {
  const std::string path = ctx_.objectPath;
  At(path, "Transform", "transform");
  if (!block.is_object()) {
    ctx_.Error("expected an object with position, euler or rotation, scale");
    return At(path);
  }
  // The loop below still reads both keys, so mistakes inside either one are reported in the same
  // pass.
  if (block.contains("euler") && block.contains("rotation")) ctx_.Error("give either euler or rotation, not both");
  Transform& t = go.transform();
  for (const auto& [key, value] : block.items()) {
    At(path, "Transform", key);
    // For a rect object, position and scale fall through to the last branch, whose message points
    // to the "rect" block. euler and rotation are accepted for both kinds of object.
    if (key == "position" && !rect) {
      Vector3 p = t.localPosition();
      // Values are read into a local and stored if the error list did not grow meanwhile.
      // Comparing sizes, rather than asking whether there are errors at all, lets a good value
      // through after an earlier key has failed.
      const std::size_t before = ctx_.errors.size();
      FieldCodec<Vector3>::Read(value, p, ctx_);
      if (ctx_.errors.size() == before) t.set_localPosition(p);
    } else if (key == "euler") {
      Vector3 e;
      const std::size_t before = ctx_.errors.size();
      FieldCodec<Vector3>::Read(value, e, ctx_);
      if (ctx_.errors.size() == before) t.set_localRotation(Quaternion::Euler(e));
    } else if (key == "rotation") {
      Quaternion q = t.localRotation();
      const std::size_t before = ctx_.errors.size();
      FieldCodec<Quaternion>::Read(value, q, ctx_);
      if (ctx_.errors.size() == before) t.set_localRotation(q);
    } else if (key == "scale" && !rect) {
      Vector3 s = t.localScale();
      const std::size_t before = ctx_.errors.size();
      FieldCodec<Vector3>::Read(value, s, ctx_);
      if (ctx_.errors.size() == before) t.set_localScale(s);
    } else {
      ctx_.Error(rect ? "unknown transform key of a rect object (position and scale go in \"rect\")"
                      : "unknown transform key");
    }
  }
  At(path);
}

void SceneFileBuilder::ApplyRect(const json& block, GameObject& go) {
  const std::string path = ctx_.objectPath;
  Component& t = go.transform();
  const TypeInfo* type = t.typeInfo();
  At(path, "RectTransform", "rect");
  if (!block.is_object() || !type) {
    ctx_.Error("expected an object of rect transform fields");
    return At(path);
  }
  // A rect block is read like component fields, against the transform's own type info, so unknown
  // names and repeated writes are handled in one place.
  ReadFields(block, t, "rect");
  At(path);
}

// Hands each value to the reader of the field with that name. Component entries, rect blocks and
// overrides all come through here, so one field of a component can be written several times before
// its references are resolved.
void SceneFileBuilder::ReadFields(const json& fields, Component& c, const std::string& blockName) {
  const TypeInfo* type = c.typeInfo();
  const std::string component = type ? type->name : c.typeName();
  const std::string path = ctx_.objectPath;
  if (!fields.is_object()) {
    At(path, component, blockName);
    ctx_.Error("expected an object of field values");
    return;
  }
  for (const auto& [key, value] : fields.items()) {
    At(path, component, key);
    const FieldInfo* f = type ? type->FindField(key) : nullptr;
    if (!f) {
      ctx_.Error("unknown field of " + component);
      continue;
    }
    // A new write to the same component and key turns off the flag of the previous one. Say one
    // override points a field at id 5 and a later one writes the field without a reference:
    // ResolveReferences then skips the pending 5, which would otherwise overwrite the later value.
    std::shared_ptr<bool>& live = writes_[{static_cast<const void*>(&c), key}];
    if (live) *live = false;
    live = std::make_shared<bool>(true);
    ctx_.fieldLive = live;
    f->read(FieldInstance(c), value, ctx_);
  }
  // Leaves a fresh flag that stays true, so reads made outside this loop, such as those in
  // ApplyTransform, are not tied to the last field handled here.
  ctx_.fieldLive = std::make_shared<const bool>(true);
  At(path);
}

// Builds the entries in list order. A faulty entry is reported and skipped, and the ones after it
// are still built.
void SceneFileBuilder::BuildComponents(const json& list, GameObject& go) {
  const std::string path = ctx_.objectPath;
  if (!list.is_array()) {
    At(path, "", "components");
    ctx_.Error("expected an array of components");
    return At(path);
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    const json& entry = list[i];
    // Until the type name is known, errors give the position in the list, counted from zero: the
    // third entry is "components[2]".
    At(path, "", "components[" + std::to_string(i) + "]");
    if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
      ctx_.Error("a component entry needs a \"type\" name");
      continue;
    }
    const std::string typeName = entry["type"].get<std::string>();
    At(path, typeName);
    for (const auto& [key, value] : entry.items())
      if (!KeyAllowed(key, {"type", "id", "enabled", "fields", "events"})) At(path, typeName, key), ctx_.Error("unknown key of a component");
    const TypeInfo* type = ctx_.types().Find(typeName);
    // The registry also holds struct types. They cannot be attached to an object, so they get the
    // same answer as an unknown name.
    if (!type || type->isStruct) {
      At(path, typeName);
      ctx_.Error("unknown component type '" + typeName + "'");
      continue;
    }
    Component* c = nullptr;
    // The object has had its transform since creation, so an entry of a transform type configures
    // that one instead of adding a second. Its type must already fit, as the transform is not
    // exchanged here.
    if (type->isTransform) {
      Component& t = go.transform();
      if (!t.typeInfo() || !t.typeInfo()->IsA(*type)) {
        ctx_.Error("the object's transform is not a " + typeName);
        continue;
      }
      c = &t;
    } else {
      Ref<Component> added = AddComponentUnawakened(go, *type);
      if (!added) {
        ctx_.Error("the component could not be added (abstract type, or a second one of a type that allows one)");
        continue;
      }
      c = added.get();
    }
    At(path, typeName);
    // Components and objects share one set of ids, so a component that reuses its object's id is
    // reported as a duplicate.
    RegisterId(entry, Ref<Object>(c));
    if (entry.contains("enabled")) {
      At(path, typeName, "enabled");
      if (!entry["enabled"].is_boolean()) ctx_.Error("expected a boolean");
      else SetEnabledUnawakened(*c, entry["enabled"].get<bool>());
    }
    // Both blocks use the same field lookup; the block name matters just for the error position
    // when the block is not an object.
    for (const char* block : {"fields", "events"})
      if (entry.contains(block)) ReadFields(entry[block], *c, block);
    At(path);
  }
  At(path);
}

// Loads the template, clones it under parent and applies the entry's changes to the clone, so the
// template keeps its values for further instances. Returns null if there is no usable template or
// the result would nest too deep.
Ref<GameObject> SceneFileBuilder::BuildPrefabInstance(const json& entry, GameObject* parent, const std::string& parentPath) {
  // A name that is not a string gives an empty label for now. It is reported after cloning, so
  // that problems of the prefab itself are seen as well.
  std::string label = entry.contains("name") && entry["name"].is_string() ? entry["name"].get<std::string>() : "";
  At(JoinPath(parentPath, label.empty() ? "(prefab)" : label), "", "prefab");
  const json& ref = entry["prefab"];
  if (!ref.is_string() || !AssetRegistry::IsValidName(ref.get<std::string>())) {
    ctx_.Error("expected a prefab reference \"prefabs/<path>\"");
    return {};
  }
  const std::string reference = ref.get<std::string>();
  std::vector<DataError> nested;
  bool missing = false;
  Ref<GameObject> tmpl = LoadPrefabTemplate(reference, nested, missing);
  // These errors are moved over as they are, keeping the position inside the prefab file. Raising
  // them through ctx_.Error would put them at this entry instead.
  for (DataError& e : nested)
    if (ctx_.errors.size() < FieldReadContext::kMaxErrors) ctx_.errors.push_back(std::move(e));
  if (!tmpl) {
    // An absent prefab has its own message, and the general one is for a load that gave no reason.
    // Together with the nested errors this means a failed load does not pass without an error.
    if (missing) ctx_.Error("unknown prefab '" + reference + "'");
    else if (nested.empty()) ctx_.Error("prefab '" + reference + "' could not be loaded");
    return {};
  }
  // level_ already counts the instance root and HeightOf counts it again, hence the minus one. At
  // level 998 a template of height 3 reaches 998 - 1 + 3 = 1000 and passes, while height 4 is
  // refused. Testing before the clone means that no objects beyond the limit are created.
  if (level_ - 1 + HeightOf(*tmpl) > kMaxObjectDepth) {
    At(ShortPath(JoinPath(parentPath, label.empty() ? tmpl->name() : label)), "", "prefab");
    ctx_.Error(TooDeep() + " with the prefab '" + reference + "'");
    return {};
  }
  Ref<GameObject> inst = CloneUnawakened(*tmpl, parent, scene_);
  if (!label.empty()) inst->set_name(label);
  else if (entry.contains("name")) At(ctx_.objectPath, "", "name"), ctx_.Error("expected a string");
  const std::string path = JoinPath(parentPath, inst->name());
  At(path);
  for (const auto& [key, value] : entry.items())
    if (!KeyAllowed(key, kPrefabEntryKeys)) At(path, "", key), ctx_.Error("unknown key of a prefab entry");
  RegisterId(entry, inst);
  ApplyObjectSettings(entry, *inst, true);
  if (entry.contains("transform")) ApplyTransform(entry["transform"], *inst, false);
  // Overrides come last and therefore win: one without a path that sets "active" replaces what the
  // entry's own "active" has just set.
  if (entry.contains("overrides")) {
    const json& list = entry["overrides"];
    if (!list.is_array()) {
      At(path, "", "overrides");
      ctx_.Error("expected an array of overrides");
    } else {
      for (const json& ov : list) ApplyOverride(ov, *inst, path);
    }
  }
  return inst;
}

// Applies one change to an object or component inside the clone. It gives up when the target
// cannot be determined, but a wrongly typed active or enabled is reported and the remaining keys
// still run. Overrides act on the result of earlier ones, so an object removed by one can no
// longer be reached by the next.
void SceneFileBuilder::ApplyOverride(const json& ov, GameObject& instance, const std::string& instancePath) {
  At(instancePath, "", "overrides");
  if (!ov.is_object()) return ctx_.Error("an override must be an object");
  for (const auto& [key, value] : ov.items())
    if (!KeyAllowed(key, {"path", "component", "fields", "events", "active", "enabled", "remove"}))
      ctx_.Error("unknown key \"" + key + "\" of an override");
  std::string sub;
  if (ov.contains("path")) {
    if (!ov["path"].is_string()) return ctx_.Error("an override's path must be a string");
    sub = ov["path"].get<std::string>();
  }
  // A missing or empty path means the instance root.
  GameObject* target = &instance;
  if (!sub.empty()) {
    Ref<Transform> t = instance.transform().Find(sub);
    if (!t) return ctx_.Error("no object at path '" + sub + "' in the instance");
    target = t->ownerUnchecked();
  }
  const std::string path = sub.empty() ? instancePath : instancePath + "/" + sub;
  At(path);
  Component* comp = nullptr;
  std::string compName;
  if (ov.contains("component")) {
    if (!ov["component"].is_string()) return At(path, "", "component"), ctx_.Error("expected a component type name");
    compName = ov["component"].get<std::string>();
    At(path, compName);
    const TypeInfo* type = ctx_.types().Find(compName);
    if (!type || type->isStruct) return ctx_.Error("unknown component type '" + compName + "'");
    comp = FirstComponentOf(*target, *type);
    if (!comp) return ctx_.Error("the object has no " + compName);
  }
  const bool needsComponent = ov.contains("fields") || ov.contains("events") || ov.contains("enabled");
  // After this test comp is not null wherever fields, events or enabled are applied below.
  if (needsComponent && !comp) return At(path, "", "component"), ctx_.Error("fields, events and enabled need a \"component\"");
  for (const char* block : {"fields", "events"})
    if (ov.contains(block)) ReadFields(ov[block], *comp, block);
  if (ov.contains("active")) {
    At(path, compName, "active");
    if (!ov["active"].is_boolean()) ctx_.Error("expected a boolean");
    else SetActiveUnawakened(*target, ov["active"].get<bool>());
  }
  if (ov.contains("enabled")) {
    At(path, compName, "enabled");
    if (!ov["enabled"].is_boolean()) ctx_.Error("expected a boolean");
    else SetEnabledUnawakened(*comp, ov["enabled"].get<bool>());
  }
  if (ov.contains("remove")) {
    At(path, compName, "remove");
    // A false is refused too, rather than being taken as "keep it".
    if (ov["remove"] != true) return ctx_.Error("remove must be true");
    if (comp && dynamic_cast<Transform*>(comp)) return ctx_.Error("a transform cannot be removed");
    // BuildPrefabInstance goes on to return the root after its overrides have run, so the root has
    // to survive them.
    if (!comp && target == &instance) return ctx_.Error("the instance root cannot be removed");
    // With a component named, just that component goes; otherwise the whole target object does.
    // This must stay the last use of comp and target, which no longer point to live objects; the
    // At that follows needs nothing but strings.
    Object::DestroyImmediate(comp ? Ref<Object>(comp) : Ref<Object>(target));
  }
  At(path);
}

// Second pass over the references noted while fields were read. Waiting for all objects lets a
// field point to an entry further down the file. A failure is reported at the field that holds the
// reference and does not stop the others.
void SceneFileBuilder::ResolveReferences() {
  const TypeRegistry& types = ctx_.types();
  for (PendingReference& p : ctx_.pending) {
    // Overwritten references are skipped before the lookup, so one with an unknown id causes no
    // error once a later write has replaced it.
    if (p.live && !*p.live) continue;
    At(p.objectPath, p.component, p.field);
    const int id = p.spec["ref"].get<int>();
    auto it = ctx_.ids.find(id);
    if (it == ctx_.ids.end()) {
      ctx_.Error("dangling reference: no object or component with id " + std::to_string(id) + " in this file");
      continue;
    }
    Ref<Object> target = it->second;
    if (!target) {
      ctx_.Error("the object with id " + std::to_string(id) + " was removed");
      continue;
    }
    // A bare id yields the registered target itself. With "path" or "component" the search starts
    // at the target's object: ref 4 with path "Arm/Hand" and a component name goes from the object
    // of id 4 to that descendant, then to its first component of the type.
    if (p.spec.contains("path") || p.spec.contains("component")) {
      GameObject* go = OwnerOf(target);
      if (!go) {
        ctx_.Error("id " + std::to_string(id) + " is not an object");
        continue;
      }
      if (p.spec.contains("path") && !p.spec["path"].get<std::string>().empty()) {
        const std::string sub = p.spec["path"].get<std::string>();
        Ref<Transform> t = go->transform().Find(sub);
        if (!t) {
          ctx_.Error("no object at path '" + sub + "' under id " + std::to_string(id));
          continue;
        }
        go = t->ownerUnchecked();
      }
      // If there is a path but no component, the reference means the object found, even when the
      // id itself named a component.
      target = Ref<Object>(go);
      if (p.spec.contains("component")) {
        const std::string name = p.spec["component"].get<std::string>();
        const TypeInfo* type = types.Find(name);
        if (!type || type->isStruct) {
          ctx_.Error("unknown component type '" + name + "' in a reference");
          continue;
        }
        Component* c = FirstComponentOf(*go, *type);
        if (!c) {
          ctx_.Error("object '" + go->name() + "' has no " + name);
          continue;
        }
        target = Ref<Object>(c);
      }
    }
    std::string error;
    // assign can still refuse a target that was found; its own message is then reported at the
    // field's position.
    if (!p.assign(target, error)) ctx_.Error(error);
  }
  // Emptied so that another call does not assign the same references again.
  ctx_.pending.clear();
  At("");
}

// ---- prefabs as assets

int PrefabTemplateScene() {
  // The index is kept between calls, but that scene may since have gone. The name is compared as
  // well, in case the index now belongs to a different scene.
  static int scene = -1;
  if (scene < 0 || !SceneExists(scene) || SceneName(scene) != "<prefab templates>")
    scene = CreateScene("<prefab templates>", -1);
  return scene;
}

namespace {

Ref<Object> LoadPrefabAsset(AssetLoadContext& load) {
  std::vector<std::string>& stack = PrefabLoadStack();
  // A nested prefab is loaded while the one around it is still being built, so the stack holds the
  // chain of open files. If A contains B and B contains A, the second load of A finds it in [A, B]
  // and ends the recursion.
  for (const std::string& s : stack)
    if (s == load.reference()) {
      load.Error("prefab", "the prefab contains itself");
      return {};
    }
  std::optional<json> doc = load.ReadJson();
  if (!doc) return {};
  FieldReadContext& ctx = load.fields();
  for (const auto& [key, value] : doc->items())
    if (key != "format" && key != "root") load.Error(key, "unknown key of a prefab file");
  if (!doc->contains("root") || !(*doc)["root"].is_object()) {
    load.Error("root", "a prefab file needs a \"root\" object");
    return {};
  }
  // This holds for the root alone; entries among its descendants may be prefab instances.
  if ((*doc)["root"].contains("prefab")) {
    load.Error("root", "a prefab's root cannot itself be a prefab entry");
    return {};
  }
  // Pushed after the early returns above and popped once the references are resolved. A return
  // added in between would leave the name behind, and later loads of this prefab would be taken
  // for a cycle.
  stack.push_back(load.reference());
  SceneFileBuilder builder(ctx, PrefabTemplateScene());
  Ref<GameObject> root = builder.BuildObject((*doc)["root"], nullptr, "");
  builder.ResolveReferences();
  stack.pop_back();
  // A template with errors is destroyed rather than returned, since its objects would otherwise
  // stay behind in the template scene, which outlives this load.
  if (!ctx.ok() || !root) {
    if (root) DestroySceneRoot(root);
    return {};
  }
  return root;
}

}  // namespace

// The predicate limits the match to GameObject assets. An absent prefab is signalled through
// missing instead of a message, so that callers can report it in their own context.
Ref<GameObject> LoadPrefabTemplate(const std::string& reference, std::vector<DataError>& errors, bool& missing) {
  return AssetRegistry::Load(
             reference, [](const Object& o) { return dynamic_cast<const GameObject*>(&o) != nullptr; }, &errors,
             &missing)
      .As<GameObject>();
}

// Ties the ".prefab.json" suffix to LoadPrefabAsset, so it has to run before prefab references are
// loaded.
void RegisterPrefabKind() {
  AssetRegistry::RegisterKind<GameObject>(".prefab.json", [](AssetLoadContext& c) {
    return LoadPrefabAsset(c).As<GameObject>();
  });
}

void DestroySceneRoot(const Ref<GameObject>& root) {
  Object::DestroyImmediate(Ref<Object>(root));
}

}  // namespace engine::detail

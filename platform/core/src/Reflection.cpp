/*
 * Answers lookups on registered types and enums, by name or by C++ type, and helps remap object
 * references held in structs or as instance ids. TypeRegistry owns the descriptions and indexes
 * them through maps of pointers, while TypeInfo finds inherited members by walking its base links.
 * A failed lookup gives a null pointer, and registering a name twice throws.
 */
#include "engine/Reflection.h"

#include "World.h"
#include "engine/Engine.h"
#include "engine/Transform.h"

namespace engine {

const long long* EnumInfo::Find(std::string_view valueName) const {
  for (const auto& [n, v] : values)
    if (n == valueName) return &v;
  return nullptr;
}

// When several names share a value, the one listed first is returned.
const std::string* EnumInfo::NameOf(long long value) const {
  for (const auto& [n, v] : values)
    if (v == value) return &n;
  return nullptr;
}

// Searches from this type towards its bases, so a method in a derived type hides one of the same
// name further up.
const MethodInfo* TypeInfo::FindMethod(std::string_view methodName) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const MethodInfo& m : t->methods)
      if (m.name == methodName) return &m;
  return nullptr;
}

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const FieldInfo& f : t->fields)
      if (f.name == fieldName) return &f;
  return nullptr;
}

// Collects the chain from derived to base and walks it backwards, so base fields come first. A
// field name declared at two levels appears twice.
std::vector<const FieldInfo*> TypeInfo::AllFields() const {
  std::vector<const TypeInfo*> chain;
  for (const TypeInfo* t = this; t; t = t->base) chain.push_back(t);
  std::vector<const FieldInfo*> out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const FieldInfo& f : (*it)->fields) out.push_back(&f);
  return out;
}

// Compares addresses, so both sides must come from the same registry. A type counts as its own
// kind.
bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == &other) return true;
  return false;
}

// Both checks run before anything is stored, so a throw leaves the registry unchanged.
TypeInfo& TypeRegistry::Add(std::string name, std::type_index type) {
  if (byName_.count(name)) throw EngineError("type name '" + name + "' registered twice");
  if (byType_.count(type)) throw EngineError("C++ type of '" + name + "' registered twice");
  TypeInfo& info = types_.emplace_back();
  info.name = std::move(name);
  info.type = type;
  // Uses info.name because name has been moved from. The maps keep the element's address, so
  // types_ must not relocate its elements as it grows.
  byName_.emplace(info.name, &info);
  byType_.emplace(type, &info);
  return info;
}

void TypeRegistry::AddEnum(EnumInfo info) {
  if (enumsByName_.count(info.name)) throw EngineError("enum '" + info.name + "' registered twice");
  EnumInfo& e = enums_.emplace_back(std::move(info));
  enumsByName_.emplace(e.name, &e);
  enumsByType_.emplace(e.type, &e);
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}
const TypeInfo* TypeRegistry::Find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}
const EnumInfo* TypeRegistry::FindEnum(std::string_view name) const {
  auto it = enumsByName_.find(name);
  return it == enumsByName_.end() ? nullptr : it->second;
}
const EnumInfo* TypeRegistry::FindEnum(std::type_index type) const {
  auto it = enumsByType_.find(type);
  return it == enumsByType_.end() ? nullptr : it->second;
}

namespace detail {

// Does nothing without a current engine or for a type not registered as a struct with a remap
// function. value must point to an object of the given type.
void RemapRegisteredStruct(std::type_index type, void* value, const RemapFn& remap) {
  Engine* e = Engine::CurrentOrNull();
  if (!e) return;
  const TypeInfo* info = e->types().Find(type);
  if (info && info->isStruct && info->remapStruct) info->remapStruct(value, remap);
}

// Keeps the id as it is when no object has it or when remap returns an empty reference.
int RemapInstanceId(int instanceId, const RemapFn& remap) {
  Object* o = FindByInstanceId(instanceId);
  if (!o) return instanceId;
  Ref<Object> mapped = remap(Ref<Object>(o));
  return mapped ? mapped->GetInstanceID() : instanceId;
}

void LogMissingArgument(std::string_view method, int expected, int given) {
  Debug::LogError(fmt::format("Failed to call function {}: it takes {} argument(s), {} given", method, expected, given));
}

// index counts from 0 but the message counts from 1, so index 0 is logged as argument 1.
void LogBadArgument(std::string_view method, int index) {
  Debug::LogError(fmt::format("Failed to call function {}: argument {} has the wrong type", method, index + 1));
}

}  // namespace detail

void RegisterCoreTypes(TypeRegistry& registry) { registry.Register<Transform, Component>("Transform"); }

}  // namespace engine

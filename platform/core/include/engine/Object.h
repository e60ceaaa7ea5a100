#pragma once
// Handles: Ref<T> is a slot index plus a generation. Objects are created only through the engine
// (GameObject::Create, AddComponent, Object::New<T> for assets); the engine owns and frees them.
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace engine {

class Object;
class GameObject;
class Component;
class Transform;
template <class T> class Ref;

enum class HideFlags : int {
  None = 0,
  HideInHierarchy = 1,
  HideInInspector = 2,
  DontSaveInEditor = 4,
  NotEditable = 8,
  DontSaveInBuild = 16,
  DontUnloadUnusedAsset = 32,
  DontSave = 52,
  HideAndDontSave = 61
};

namespace detail {

struct SlotEntry {
  Object* object = nullptr;
  std::uint32_t generation = 1;
  bool destroyed = false;  // destroyed objects read null; the memory lives on until P16
};

std::vector<SlotEntry>& SlotTable() noexcept;

// Non-null while the object lives (not destroyed).
inline Object* LiveObject(std::uint32_t slot, std::uint32_t generation) noexcept {
  const auto& table = SlotTable();
  if (slot == 0 || slot >= table.size()) return nullptr;
  const SlotEntry& e = table[slot];
  return (e.generation == generation && !e.destroyed) ? e.object : nullptr;
}

// Non-null until the memory is freed (destroyed objects included).
inline Object* ReachableObject(std::uint32_t slot, std::uint32_t generation) noexcept {
  const auto& table = SlotTable();
  if (slot == 0 || slot >= table.size()) return nullptr;
  const SlotEntry& e = table[slot];
  return e.generation == generation ? e.object : nullptr;
}

std::string TypeName(const std::type_info& type);  // demangled, without the engine:: prefix
[[noreturn]] void ThrowMissingReference(const std::type_info& type, bool wasSet);
[[noreturn]] void ThrowDestroyed(const Object& object);

// Takes ownership of an object made with new; it is freed at the P16 after its destruction.
void AdoptObject(Object* object);
const std::vector<Object*>& ObjectsInCreationOrder() noexcept;
bool IsFindable(const Object& object) noexcept;  // alive, and on an active object when a component
// Grows whenever an object is created or freed; never reset, so caches keyed by it stay valid across engines.
std::uint64_t ObjectSetVersion() noexcept;
void BumpObjectSetVersion() noexcept;
// Every live or destroyed-but-not-freed object of type T (derived types included) in creation order,
// rebuilt only when the set of objects changed; callers filter with IsFindable or their own test.
template <class T>
const std::vector<T*>& AllObjectsOfType();
Object* InstantiateObject(Object& original);

}  // namespace detail

template <class T>
class Ref {
public:
  Ref() noexcept = default;
  Ref(std::nullptr_t) noexcept {}
  explicit Ref(T* engineOwned) noexcept {
    if (engineOwned) {
      slot_ = engineOwned->engineSlot();
      generation_ = engineOwned->engineGeneration();
    }
  }
  template <class U>
    requires std::derived_from<U, T>
  Ref(const Ref<U>& other) noexcept : slot_(other.slot_), generation_(other.generation_) {}

  T* get() const noexcept { return static_cast<T*>(detail::LiveObject(slot_, generation_)); }
  T& operator*() const { return *Reach(); }
  T* operator->() const { return Reach(); }
  T* get_checked() const { return Reach(); }
  explicit operator bool() const noexcept { return detail::LiveObject(slot_, generation_) != nullptr; }

  friend bool operator==(const Ref& a, std::nullptr_t) noexcept { return !a; }

  template <class U>
  Ref<U> As() const noexcept {
    Object* o = detail::LiveObject(slot_, generation_);
    if (!o || !dynamic_cast<U*>(o)) return {};
    Ref<U> r;
    r.slot_ = slot_;
    r.generation_ = generation_;
    return r;
  }

  std::uint32_t slotIndex() const noexcept { return slot_; }
  std::uint32_t generation() const noexcept { return generation_; }

private:
  template <class> friend class Ref;
  T* Reach() const {
    Object* o = detail::ReachableObject(slot_, generation_);
    if (!o) detail::ThrowMissingReference(typeid(T), slot_ != 0);
    return static_cast<T*>(o);
  }
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;
};

// Identity; two handles that both read null are equal.
template <class A, class B>
bool operator==(const Ref<A>& a, const Ref<B>& b) noexcept {
  const bool an = !a, bn = !b;
  if (an || bn) return an && bn;
  return a.slotIndex() == b.slotIndex() && a.generation() == b.generation();
}

class Object {
public:
  Object();
  virtual ~Object();
  Object& operator=(const Object&) = delete;

  int GetInstanceID() const noexcept { return instanceId_; }
  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  HideFlags hideFlags() const { return hideFlags_; }
  void set_hideFlags(HideFlags flags) { hideFlags_ = flags; }

  static void Destroy(Ref<Object> obj, float delaySeconds = 0.0f);
  static void DestroyImmediate(Ref<Object> obj);
  static void DontDestroyOnLoad(Ref<Object> obj);

  template <class T>
  static Ref<T> Instantiate(Ref<T> original) {
    Object* copy = detail::InstantiateObject(*original.get_checked());
    return copy ? Ref<T>(static_cast<T*>(copy)) : Ref<T>();
  }
  static Ref<GameObject> Instantiate(Ref<GameObject> original, Vector3 position, Quaternion rotation,
                                     Ref<Transform> parent = {});
  static Ref<GameObject> Instantiate(Ref<GameObject> original, Ref<Transform> parent);

  template <class T>
  static Ref<T> FindObjectOfType() {
    for (Object* o : detail::ObjectsInCreationOrder())
      if (T* t = dynamic_cast<T*>(o); t && detail::IsFindable(*o)) return Ref<T>(t);
    return {};
  }
  template <class T>
  static std::vector<Ref<T>> FindObjectsOfType() {
    std::vector<Ref<T>> out;
    for (T* t : detail::AllObjectsOfType<T>())
      if (detail::IsFindable(*t)) out.emplace_back(t);
    return out;
  }

  // Creates an engine-owned object (assets and other non-component objects).
  template <class T, class... Args>
    requires std::derived_from<T, Object>
  static Ref<T> New(Args&&... args) {
    T* t = new T(std::forward<Args>(args)...);
    detail::AdoptObject(t);
    return Ref<T>(t);
  }

  // Engine state.
  bool isDestroyed() const noexcept { return destroyed_; }
  bool isMarkedForDestroy() const noexcept { return marked_ || destroyed_; }
  std::uint32_t engineSlot() const noexcept { return slot_; }
  std::uint32_t engineGeneration() const noexcept { return generation_; }
  void ThrowIfDestroyed() const {
    if (destroyed_) detail::ThrowDestroyed(*this);
  }

protected:
  // Registers a fresh slot and instance id: a copied asset is a new object.
  Object(const Object& other);
  // The independent copy made by Instantiate of an asset; null when the type cannot be copied.
  virtual Object* CloneObject() const { return nullptr; }
  // Engine-side teardown when the object is destroyed (before its memory is freed at P16).
  virtual void OnObjectDestroyed() {}

private:
  friend struct ObjectAccess;
  void Register();
  std::string name_;
  HideFlags hideFlags_ = HideFlags::None;
  int instanceId_ = 0;
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;
  bool marked_ = false;
  bool destroyed_ = false;
  bool owned_ = false;
  double destroyDue_ = -1.0;
};

// The context text for Debug::Log(text, ContextPath(obj)): the hierarchy path, or the name of an asset.
std::string ContextPath(const Ref<Object>& context);

template <class T>
const std::vector<T*>& detail::AllObjectsOfType() {
  static std::vector<T*> cache;
  static std::uint64_t cachedVersion = ~std::uint64_t{0};
  if (cachedVersion != ObjectSetVersion()) {
    cache.clear();
    for (Object* o : ObjectsInCreationOrder())
      if (T* t = dynamic_cast<T*>(o)) cache.push_back(t);
    cachedVersion = ObjectSetVersion();
  }
  return cache;
}

}  // namespace engine

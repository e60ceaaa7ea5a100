/*
 * Declares the base class of game components: empty virtual hooks for engine messages, plus the
 * entry points for coroutines and delayed calls. Each hook has its own bit in Message, and
 * detail::MessageMaskOf<T> works out at compile time which hooks T or one of its bases below
 * MonoBehaviour redeclares. The resulting mask is data, so a caller can test a bit instead of
 * making an empty virtual call. The boundary functions at the end turn any callable into a plain
 * function pointer and a data pointer, so that one non-template function can catch what game code
 * throws. Enum, virtual functions and mask builder list the same messages and must be changed
 * together.
 */
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/Component.h"
#include "engine/Coroutine.h"
#include "engine/Variant.h"

namespace engine {

// The hooks take these types only by reference or pointer, so declarations are enough and the
// header pulls in no physics or rendering code.
class Collider;
class Collision;
class RenderTexture;

// One bit per message; a component's mask says which ones its type overrides (the loop calls only those).
enum class Message : std::uint64_t {
  // Bits run from 0 to 33, so the mask needs 64 bits: OnDrawGizmos and OnValidate would not fit in
  // 32. A new message takes the next free bit and also needs a virtual function, an add line in
  // MessageMaskOf and a wider AllMessages.
  Awake = 1ull << 0, OnEnable = 1ull << 1, Start = 1ull << 2, FixedUpdate = 1ull << 3, Update = 1ull << 4,
  LateUpdate = 1ull << 5, OnDisable = 1ull << 6, OnDestroy = 1ull << 7, OnApplicationFocus = 1ull << 8,
  OnApplicationPause = 1ull << 9, OnApplicationQuit = 1ull << 10, OnTriggerEnter = 1ull << 11,
  OnTriggerStay = 1ull << 12, OnTriggerExit = 1ull << 13, OnCollisionEnter = 1ull << 14,
  OnCollisionStay = 1ull << 15, OnCollisionExit = 1ull << 16, OnMouseEnter = 1ull << 17, OnMouseOver = 1ull << 18,
  OnMouseExit = 1ull << 19, OnMouseDown = 1ull << 20, OnMouseUp = 1ull << 21, OnMouseUpAsButton = 1ull << 22,
  OnMouseDrag = 1ull << 23, OnPreCull = 1ull << 24, OnPreRender = 1ull << 25, OnPostRender = 1ull << 26,
  OnRenderImage = 1ull << 27, OnWillRenderObject = 1ull << 28, OnBecameVisible = 1ull << 29,
  OnBecameInvisible = 1ull << 30, OnGUI = 1ull << 31, OnDrawGizmos = 1ull << 32, OnValidate = 1ull << 33,
};
// Sets bits 0 to 33, one for each of the 34 messages; the shift count is the highest bit plus one.
constexpr std::uint64_t AllMessages = (1ull << 34) - 1;
// A scoped enum does not convert to an integer by itself. Bit(Message::Update) is 1 << 4, that is
// 16.
constexpr std::uint64_t Bit(Message m) { return static_cast<std::uint64_t>(m); }

// Base of game components. Overrides of the messages must be public: the registry reads them.
class MonoBehaviour : public Behaviour {
public:
  // The bodies are empty rather than pure, so a component overrides just what it needs. What sets
  // the mask bit is the declaration in the derived class, not its body: an empty override still
  // counts.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Overrides of the hooks with parameters must repeat the parameter list exactly. Another list
  // hides the hook instead of overriding it, and a virtual call would still land in the empty body
  // here.
  virtual void OnApplicationFocus(bool) {}
  virtual void OnApplicationPause(bool) {}
  virtual void OnApplicationQuit() {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnCollisionEnter(Collision&) {}
  virtual void OnCollisionStay(Collision&) {}
  virtual void OnCollisionExit(Collision&) {}
  virtual void OnMouseEnter() {}
  virtual void OnMouseOver() {}
  virtual void OnMouseExit() {}
  virtual void OnMouseDown() {}
  virtual void OnMouseUp() {}
  virtual void OnMouseUpAsButton() {}
  virtual void OnMouseDrag() {}
  virtual void OnPreCull() {}
  virtual void OnPreRender() {}
  virtual void OnPostRender() {}
  // Passed as pointers, unlike the collider and collision hooks, so the type alone does not
  // promise an override that either texture is non-null.
  virtual void OnRenderImage(RenderTexture*, RenderTexture*) {}
  virtual void OnWillRenderObject() {}
  virtual void OnBecameVisible() {}
  virtual void OnBecameInvisible() {}
  virtual void OnGUI() {}
  virtual void OnDrawGizmos() {}
  virtual void OnValidate() {}

  // Coroutines: the first segment runs inside the call. On an inactive object: one error, empty handle.
  CoroutineHandle StartCoroutine(Coroutine routine);
  // The two optional values match the limit of two parameters that TypeBuilder sets for methods
  // called by name.
  CoroutineHandle StartCoroutine(std::string_view methodName, const Variant& arg = {}, const Variant& arg2 = {});
  void StopCoroutine(std::string_view methodName);
  void StopCoroutine(const CoroutineHandle& handle);
  void StopAllCoroutines();

  // Invokes of registered methods without arguments, on scaled time.
  void Invoke(std::string_view methodName, float time);
  void InvokeRepeating(std::string_view methodName, float time, float repeatRate);
  void CancelInvoke();
  void CancelInvoke(std::string_view methodName);
  bool IsInvoking() const;
  bool IsInvoking(std::string_view methodName) const;

  // The key is built from the instance id and not from the address, so holding one does not hold a
  // pointer to the component.
  OwnerKey ownerKey() const { return OwnerKey{GetInstanceID()}; }
};

namespace detail {

// Which messages T overrides: &T::Update names the class that last declared Update.
template <class T>
constexpr std::uint64_t MessageMaskOf() {
  // Components need not be MonoBehaviours. For those the other branch is discarded at compile
  // time, which it must be, since &T::Awake would not compile for a type without that member.
  if constexpr (!std::is_base_of_v<MonoBehaviour, T>) {
    return 0;
  } else {
    std::uint64_t m = 0;
    auto add = [&m](bool overridden, Message bit) {
      if (overridden) m |= Bit(bit);
    };
    // When T does not redeclare Awake, &T::Awake has the type void (MonoBehaviour::*)(), the same
    // as the right-hand side, and no bit is set. A class Door with its own Update gives void
    // (Door::*)() and sets bit 4; a class derived from Door inherits that type and gets the bit
    // too. An overloaded hook name does not compile here, because its address is ambiguous.
    add(!std::is_same_v<decltype(&T::Awake), decltype(&MonoBehaviour::Awake)>, Message::Awake);
    add(!std::is_same_v<decltype(&T::OnEnable), decltype(&MonoBehaviour::OnEnable)>, Message::OnEnable);
    add(!std::is_same_v<decltype(&T::Start), decltype(&MonoBehaviour::Start)>, Message::Start);
    add(!std::is_same_v<decltype(&T::FixedUpdate), decltype(&MonoBehaviour::FixedUpdate)>, Message::FixedUpdate);
    // The three names on a line must agree. Many hooks share one signature, so a mixed-up name can
    // still compile and would set the wrong bit.
    add(!std::is_same_v<decltype(&T::Update), decltype(&MonoBehaviour::Update)>, Message::Update);
    add(!std::is_same_v<decltype(&T::LateUpdate), decltype(&MonoBehaviour::LateUpdate)>, Message::LateUpdate);
    add(!std::is_same_v<decltype(&T::OnDisable), decltype(&MonoBehaviour::OnDisable)>, Message::OnDisable);
    add(!std::is_same_v<decltype(&T::OnDestroy), decltype(&MonoBehaviour::OnDestroy)>, Message::OnDestroy);
    // The parameter types are part of the compared type, so a redeclaration with other parameters
    // sets the bit as well, though it overrides nothing.
    add(!std::is_same_v<decltype(&T::OnApplicationFocus), decltype(&MonoBehaviour::OnApplicationFocus)>, Message::OnApplicationFocus);
    add(!std::is_same_v<decltype(&T::OnApplicationPause), decltype(&MonoBehaviour::OnApplicationPause)>, Message::OnApplicationPause);
    add(!std::is_same_v<decltype(&T::OnApplicationQuit), decltype(&MonoBehaviour::OnApplicationQuit)>, Message::OnApplicationQuit);
    add(!std::is_same_v<decltype(&T::OnTriggerEnter), decltype(&MonoBehaviour::OnTriggerEnter)>, Message::OnTriggerEnter);
    add(!std::is_same_v<decltype(&T::OnTriggerStay), decltype(&MonoBehaviour::OnTriggerStay)>, Message::OnTriggerStay);
    add(!std::is_same_v<decltype(&T::OnTriggerExit), decltype(&MonoBehaviour::OnTriggerExit)>, Message::OnTriggerExit);
    add(!std::is_same_v<decltype(&T::OnCollisionEnter), decltype(&MonoBehaviour::OnCollisionEnter)>, Message::OnCollisionEnter);
    add(!std::is_same_v<decltype(&T::OnCollisionStay), decltype(&MonoBehaviour::OnCollisionStay)>, Message::OnCollisionStay);
    add(!std::is_same_v<decltype(&T::OnCollisionExit), decltype(&MonoBehaviour::OnCollisionExit)>, Message::OnCollisionExit);
    add(!std::is_same_v<decltype(&T::OnMouseEnter), decltype(&MonoBehaviour::OnMouseEnter)>, Message::OnMouseEnter);
    add(!std::is_same_v<decltype(&T::OnMouseOver), decltype(&MonoBehaviour::OnMouseOver)>, Message::OnMouseOver);
    add(!std::is_same_v<decltype(&T::OnMouseExit), decltype(&MonoBehaviour::OnMouseExit)>, Message::OnMouseExit);
    add(!std::is_same_v<decltype(&T::OnMouseDown), decltype(&MonoBehaviour::OnMouseDown)>, Message::OnMouseDown);
    add(!std::is_same_v<decltype(&T::OnMouseUp), decltype(&MonoBehaviour::OnMouseUp)>, Message::OnMouseUp);
    add(!std::is_same_v<decltype(&T::OnMouseUpAsButton), decltype(&MonoBehaviour::OnMouseUpAsButton)>, Message::OnMouseUpAsButton);
    add(!std::is_same_v<decltype(&T::OnMouseDrag), decltype(&MonoBehaviour::OnMouseDrag)>, Message::OnMouseDrag);
    add(!std::is_same_v<decltype(&T::OnPreCull), decltype(&MonoBehaviour::OnPreCull)>, Message::OnPreCull);
    add(!std::is_same_v<decltype(&T::OnPreRender), decltype(&MonoBehaviour::OnPreRender)>, Message::OnPreRender);
    add(!std::is_same_v<decltype(&T::OnPostRender), decltype(&MonoBehaviour::OnPostRender)>, Message::OnPostRender);
    add(!std::is_same_v<decltype(&T::OnRenderImage), decltype(&MonoBehaviour::OnRenderImage)>, Message::OnRenderImage);
    add(!std::is_same_v<decltype(&T::OnWillRenderObject), decltype(&MonoBehaviour::OnWillRenderObject)>, Message::OnWillRenderObject);
    add(!std::is_same_v<decltype(&T::OnBecameVisible), decltype(&MonoBehaviour::OnBecameVisible)>, Message::OnBecameVisible);
    add(!std::is_same_v<decltype(&T::OnBecameInvisible), decltype(&MonoBehaviour::OnBecameInvisible)>, Message::OnBecameInvisible);
    add(!std::is_same_v<decltype(&T::OnGUI), decltype(&MonoBehaviour::OnGUI)>, Message::OnGUI);
    add(!std::is_same_v<decltype(&T::OnDrawGizmos), decltype(&MonoBehaviour::OnDrawGizmos)>, Message::OnDrawGizmos);
    add(!std::is_same_v<decltype(&T::OnValidate), decltype(&MonoBehaviour::OnValidate)>, Message::OnValidate);
    // A type that redeclares only Awake and Update returns 1 + 16 = 17.
    return m;
  }
}

// Runs fn as a callback boundary: an exception is logged as
// "<Type> in <Component>.<method> on <path>: <what>" and swallowed. Returns false when it threw.
bool CallBoundary(const Component& component, std::string_view method, void (*fn)(void*), void* data);
template <class F>
bool Boundary(const Component& component, std::string_view method, F&& f) {
  // The lambda captures nothing, so it converts to a function pointer; the callable travels beside
  // it as an address. The casts drop const for the trip through void*, and the cast inside the
  // lambda brings it back, because F keeps the constness of the argument. The callable is not
  // copied, so it must stay alive until CallBoundary returns.
  return CallBoundary(component, method, [](void* p) { (*static_cast<std::remove_reference_t<F>*>(p))(); },
                      const_cast<void*>(static_cast<const void*>(&f)));
}
// Takes the type name and path as text, so a caller needs no component at hand.
void LogBoundaryException(const std::exception* e, std::string_view componentType, std::string_view method,
                          std::string_view path);

}  // namespace detail
}  // namespace engine

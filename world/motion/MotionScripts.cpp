/*
 * Moves, turns or animates scenery with small formulas. Some scripts add a step to the current
 * pose each frame, so their result builds up; others compute the pose afresh from a clock, so
 * nothing accumulates in it. AnimatedCookie differs in running from a coroutine instead of Update.
 * The scripts share no state with each other, and RegisterMotionTypes enters them in the registry
 * by name.
 */
#include "world/motion/MotionScripts.h"

#include "core/GameTexts.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Mathf.h"
#include "engine/Random.h"
#include "engine/Renderer.h"
#include "engine/Time.h"

using engine::Mathf;
using engine::Time;
using engine::Vector3;

// Replaces whatever Target held with the object's own transform.
void Spinner::Start() { Target = engine::Ref<engine::Transform>(&transform()); }

void Spinner::Update() {
  // Speed is in degrees per second around the local z axis: at 15 a full turn takes 24 seconds.
  if (IsSpinning && Target) Target->Rotate(Vector3(0.0f, 0.0f, Speed * Time::deltaTime()), engine::Space::Self);
}

void Spinner::Toggle() {
  engine::Debug::Log(texts::world::kSpinnerToggled);
  IsSpinning = !IsSpinning;
}

void Spinner::Reflect(engine::TypeBuilder<Spinner>& type) {
  type.Field("Speed", &Spinner::Speed).Field("IsSpinning", &Spinner::IsSpinning).Method("Toggle", &Spinner::Toggle);
}

// At 100 degrees per second a turn takes 3.6 seconds at any frame rate.
void YawSpinner::Update() { transform().Rotate(Vector3(0.0f, 100.0f * Time::deltaTime(), 0.0f), engine::Space::Self); }

void SlowOrbit::Start() {
  Centre = Vector3(4.0f, 2.0f, 10.0f);
  Radius = 1.0f;
}

void SlowOrbit::Update() {
  Elapsed += Time::deltaTime();
  Angle = Elapsed * 0.5f;
  // Angle is in radians. At 0 the object sits Radius ahead of Centre on z, then moves towards
  // positive x; its height stays at Centre.y.
  transform().set_position(Vector3(Centre.x + Mathf::Sin(Angle) * Radius, Centre.y,
                                   Centre.z + Radius * Mathf::Cos(Angle)));
}

void SlowOrbit::Reflect(engine::TypeBuilder<SlowOrbit>& type) {
  type.Field("Radius", &SlowOrbit::Radius).Field("Centre", &SlowOrbit::Centre);
}

void NoiseDrift::Update() {
  const float clock = Time::time();
  // A different second coordinate for each axis reads a different line of the noise, so the axes
  // don't move in step.
  const Vector3 n(Mathf::PerlinNoise(clock, 1.0f), Mathf::PerlinNoise(clock, 2.0f), Mathf::PerlinNoise(clock, 3.0f));
  // The sine keeps each axis within its Amplitude: noise of 0.3 at Frequency 5 gives sin(1.5),
  // about 0.997, so the target is just under 0.1.
  const Vector3 target(Amplitude.x * Mathf::Sin(n.x * Frequency.x), Amplitude.y * Mathf::Sin(n.y * Frequency.y),
                       Amplitude.z * Mathf::Sin(n.z * Frequency.z));
  // Covers part of the gap each frame, about 8 percent at 60 frames per second and FollowSpeed 5.
  // Clamp01 stops a long frame from overshooting: 0.3 seconds would give 1.5.
  Vector3 p = Vector3::Lerp(transform().position(), target, Mathf::Clamp01(Time::deltaTime() * FollowSpeed));
  // The limits apply to the world position, not to an offset from the start: with the default
  // Limit, an object placed at x = 3 is at 0.5 after its first Update.
  p.x = Mathf::Clamp(p.x, -Limit.x, Limit.x);
  p.y = Mathf::Clamp(p.y, -Limit.y, Limit.y);
  p.z = Mathf::Clamp(p.z, -Limit.z, Limit.z);
  transform().set_position(p);
}

void NoiseDrift::Reflect(engine::TypeBuilder<NoiseDrift>& type) {
  type.Field("FollowSpeed", &NoiseDrift::FollowSpeed)
      .Field("Amplitude", &NoiseDrift::Amplitude)
      .Field("Frequency", &NoiseDrift::Frequency)
      .Field("Limit", &NoiseDrift::Limit);
}

void PerlinWobble::Start() {
  StartPosition = transform().position();
  // Shifts the noise clock, so copies that draw different seeds move differently.
  Seed = static_cast<float>(engine::Random::Range(0, 100));
}

// x and z share one noise value, so the object drifts along the horizontal diagonal.
void PerlinWobble::Update() {
  const float t = Time::timeSinceLevelLoad() + Seed;
  const float across = Mathf::PerlinNoise(t, 0.0f);
  // Added to the stored start rather than the current position, so offsets don't pile up.
  transform().set_position(StartPosition + Vector3(across, Mathf::PerlinNoise(0.0f, t), across));
}

void SkyDrift::Start() { BaseHeight = transform().position().y; }

void SkyDrift::Update() {
  // Turning around the vertical axis changes x and z but not the height, which the bob below sets
  // on its own.
  transform().RotateAround(Vector3::zero(), Vector3::up(), OrbitSpeed * Time::deltaTime());

  const float clock = Time::time();
  const float cells = Columns * Rows;
  // The clock counts whole frames on from StartFrame and wraps at the number of cells: start 4
  // plus 3 elapsed frames on a sheet of 6 gives frame 1.
  const float frame = static_cast<float>(engine::TruncToInt(
      engine::Fmod(static_cast<float>(StartFrame) + static_cast<float>(engine::TruncToInt(clock * FramesPerSecond)), cells)));
  const float column = static_cast<float>(engine::TruncToInt(engine::Fmod(frame, Columns)));
  const float row = static_cast<float>(engine::TruncToInt(frame / Columns));
  const engine::Vector2 size(1.0f / Columns, 1.0f / Rows);
  // Texture v runs upwards while rows count from the top, hence the subtraction. With 4 columns
  // and 2 rows, frame 0 has offset (0, 0.5) and frame 5, in column 1 and row 1, has (0.25, 0).
  const engine::Vector2 offset(size.x * column, 1.0f - size.y - size.y * row);
  if (auto renderer = GetComponent<engine::Renderer>()) {
    if (auto material = renderer->material()) {
      material->SetTextureOffset(texts::world::kMainTex, offset);
      material->SetTextureScale(texts::world::kMainTex, size);
    }
  }

  // Read after the orbit step, so writing the position back keeps the new x and z.
  Vector3 p = transform().position();
  p.y = BaseHeight + Mathf::PerlinNoise(0.0f, clock * BobSpeed + BobPhase) * BobHeight;
  transform().set_position(p);
}

void SkyDrift::Reflect(engine::TypeBuilder<SkyDrift>& type) {
  type.Field("OrbitSpeed", &SkyDrift::OrbitSpeed)
      .Field("StartFrame", &SkyDrift::StartFrame)
      .Field("Columns", &SkyDrift::Columns)
      .Field("Rows", &SkyDrift::Rows)
      .Field("FramesPerSecond", &SkyDrift::FramesPerSecond)
      .Field("BobPhase", &SkyDrift::BobPhase)
      .Field("BobHeight", &SkyDrift::BobHeight)
      .Field("BobSpeed", &SkyDrift::BobSpeed);
}

void ConstantMover::Update() {
  // The test comes before the addition, so the last step can carry Speed slightly past 1. From
  // 0.01 at Acceleration 1 that takes about a second.
  if (Speed < 1.0f) Speed += Acceleration * Time::deltaTime();
  transform().set_position(transform().position() + Vector3(0.0f, 0.0f, 1.0f) * Speed);
}

void ConstantMover::Reflect(engine::TypeBuilder<ConstantMover>& type) {
  type.Field("Speed", &ConstantMover::Speed).Field("Acceleration", &ConstantMover::Acceleration);
}

void LevelTimeRotator::Update() {
  const float t = Time::timeSinceLevelLoad();
  // Sets world angles outright, replacing the rotation from the scene. Phase is added before the
  // multiplication, so it is a time shift in seconds: 1 at Speed 2 moves the sine by 2 radians.
  transform().set_eulerAngles(Vector3(Mathf::Sin((t + Phase.x) * Speed.x) * Amplitude.x,
                                      Mathf::Sin((t + Phase.y) * Speed.y) * Amplitude.y,
                                      Mathf::Sin((t + Phase.z) * Speed.z) * Amplitude.z));
}

void LevelTimeRotator::Reflect(engine::TypeBuilder<LevelTimeRotator>& type) {
  type.Field("Speed", &LevelTimeRotator::Speed)
      .Field("Phase", &LevelTimeRotator::Phase)
      .Field("Amplitude", &LevelTimeRotator::Amplitude);
}

void Wobble::Update() {
  // Adds up to 0.01 degrees per frame, so the size of the swing follows the frame rate: about 1.2
  // degrees over half a sine period at 60 frames per second, undone in the other half.
  transform().Rotate(Vector3(Mathf::Sin(Time::timeSinceLevelLoad()) / 100.0f, 0.0f, 0.0f), engine::Space::Self);
}

void Sway::Update() {
  // The same per-frame step scaled by Amplitude and applied to x and z together: at most 0.02
  // degrees each with the default 2.
  const float a = Mathf::Sin(Time::timeSinceLevelLoad()) / 100.0f * Amplitude;
  transform().Rotate(Vector3(a, 0.0f, a), engine::Space::Self);
}

void Sway::Reflect(engine::TypeBuilder<Sway>& type) { type.Field("Amplitude", &Sway::Amplitude); }

void SineRotator::Update() {
  // Phase is added after the multiplication and so is in radians. Angles.z is never written here
  // and keeps its set value.
  Angles.x = Mathf::Sin(Time::timeSinceLevelLoad() * Frequency + Phase) * Amplitude;
  Angles.y = 0.0f;
  transform().set_localEulerAngles(Angles);
}

void SineRotator::Reflect(engine::TypeBuilder<SineRotator>& type) {
  type.Field("Phase", &SineRotator::Phase)
      .Field("Amplitude", &SineRotator::Amplitude)
      .Field("Frequency", &SineRotator::Frequency)
      .Field("Angles", &SineRotator::Angles);
}

void AnimatedCookie::Start() {
  CookieLight = GetComponent<engine::Light>();
  // Stops before the coroutine starts, so Show can use CookieLight without checking it.
  if (!CookieLight) {
    engine::Debug::LogWarning(texts::world::kCookieNoLight, engine::ContextPath(engine::Ref<engine::Object>(this)));
    set_enabled(false);
    return;
  }
  StartCoroutine("CycleRoutine");
}

void AnimatedCookie::Show() {
  // Covers an empty list as well as an Index set out of range; the cookie then stays as it is.
  if (Index < 0 || Index >= static_cast<int>(Textures.size())) return;
  CookieLight->set_cookie(Textures[static_cast<std::size_t>(Index)]);
}

engine::Coroutine AnimatedCookie::CycleRoutine() {
  for (;;) {
    Show();
    // Waiting before the length test means an empty list still yields on every pass instead of
    // spinning forever. At 15 frames per second the wait is about 0.067 seconds.
    co_yield engine::WaitForSeconds{1.0f / FramesPerSecond};
    const int length = static_cast<int>(Textures.size());
    if (length == 0) continue;
    // With 4 textures, forward goes from 3 to 0 and backward from 0 to 3. Random can pick the same
    // one again, and any other Order holds the current texture.
    if (Order == 0) {
      Index = Index + 1 >= length ? 0 : Index + 1;
    } else if (Order == 1) {
      Index = Index - 1 < 0 ? length - 1 : Index - 1;
    } else if (Order == 2) {
      Index = engine::Random::Range(0, length);
    }
  }
}

void AnimatedCookie::Reflect(engine::TypeBuilder<AnimatedCookie>& type) {
  type.Field("Textures", &AnimatedCookie::Textures)
      .Field("FramesPerSecond", &AnimatedCookie::FramesPerSecond)
      .Field("Order", &AnimatedCookie::Order)
      .Field("Index", &AnimatedCookie::Index)
      .CoroutineMethod("CycleRoutine", &AnimatedCookie::CycleRoutine);
}

// The strings are the names the types are registered under; a new motion type needs its own line
// here.
void RegisterMotionTypes(engine::TypeRegistry& registry) {
  registry.Register<Spinner>("Spinner");
  registry.Register<YawSpinner>("YawSpinner");
  registry.Register<SlowOrbit>("SlowOrbit");
  registry.Register<NoiseDrift>("NoiseDrift");
  registry.Register<PerlinWobble>("PerlinWobble");
  registry.Register<SkyDrift>("SkyDrift");
  registry.Register<ConstantMover>("ConstantMover");
  registry.Register<LevelTimeRotator>("LevelTimeRotator");
  registry.Register<Wobble>("Wobble");
  registry.Register<Sway>("Sway");
  registry.Register<SineRotator>("SineRotator");
  registry.Register<AnimatedCookie>("AnimatedCookie");
}

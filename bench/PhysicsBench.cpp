// Our physics layer against the same work done directly on Bullet.
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include "support/BenchEngine.h"
#include "engine//Core.h"
#include "engine/Physics.h"
#include "support/CountingAllocator.h"

namespace {

using namespace engine;

// A small deterministic generator. The fixed seed and the wrap of unsigned 32-bit arithmetic make
// the sequence repeat on every run, so timings compare the same workload.
struct Lcg {
  std::uint32_t state = 12345;
  float Next() {
    state = state * 1664525u + 1013904223u;
    // Dropping the low 8 bits leaves 24, which a float holds exactly. Dividing by 2^24 therefore
    // gives a value from 0 up to, but not including, 1.
    return static_cast<float>(state >> 8) / 16777216.0f;
  }
  float Range(float a, float b) { return a + (b - a) * Next(); }
};

struct BoxSpec {
  Vector3 position, size;
};

// Vertices and triangles form one indexed mesh: each run of three ints in triangles picks three
// entries of vertices. A ray is an origin and a unit direction.
struct Level {
  std::vector<BoxSpec> boxes;
  std::vector<Vector3> vertices;
  std::vector<int> triangles;
  std::vector<std::pair<Vector3, Vector3>> rays;
};

// A few hundred boxes on a 20,000-triangle height field, and rays cast down at it.
const Level& MakeLevel() {
  // Built once, on first use, and then shared by both raycast rows, so each casts the same rays at
  // the same geometry. Callers reach it before their timed loop.
  static const Level level = [] {
    Level l;
    Lcg r;
    for (int i = 0; i < 300; ++i)
      l.boxes.push_back({Vector3(r.Range(-240, 240), r.Range(0, 5), r.Range(-240, 240)),
                         Vector3(r.Range(1, 8), r.Range(1, 6), r.Range(1, 8))});
    const int n = 100;
    // 101 x 101 vertices, 5 units apart, span -250 to 250 on both axes. The loops run to n
    // inclusive because 100 cells need 101 edges.
    for (int z = 0; z <= n; ++z)
      for (int x = 0; x <= n; ++x) {
        const float fx = -250.0f + 5.0f * static_cast<float>(x), fz = -250.0f + 5.0f * static_cast<float>(z);
        l.vertices.emplace_back(fx, 2.0f * std::sin(fx * 0.05f) * std::cos(fz * 0.04f), fz);
      }
    for (int z = 0; z < n; ++z)
      for (int x = 0; x < n; ++x) {
        // The corners of one cell in the row-by-row vertex order. For x = 0, z = 0 they are a = 0,
        // b = 1, c = 101, d = 102, giving the triangles 0, 101, 102 and 0, 102, 1.
        const int a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
        l.triangles.insert(l.triangles.end(), {a, c, d, a, d, b});  // front faces up
      }
    for (int i = 0; i < 10000; ++i) {
      const Vector3 o(r.Range(-240, 240), r.Range(5, 20), r.Range(-240, 240));
      // y is fixed at -1 before normalizing, so every ray goes down. Even the steepest slant, (1,
      // -1, 1), drops about 57.7 units over a 100 unit cast, enough to pass the field's lowest
      // point from a start at height 20.
      const Vector3 d(r.Range(-1, 1), -1.0f, r.Range(-1, 1));
      l.rays.emplace_back(o, d.normalized());
    }
    return l;
  }();
  return level;
}

// Keeps an engine alive for one benchmark run. Declare it before creating any game object, as
// BuildLevelObjects and the step row work on the running engine.
class EngineScope {
public:
  EngineScope() {
    engine_ = StartBenchEngine();
  }
  Engine& engine() { return *engine_; }

private:
  std::unique_ptr<Engine> engine_;
};

void BuildLevelObjects(const Level& l) {
  for (const BoxSpec& b : l.boxes) {
    Ref<GameObject> go = GameObject::Create("Box");
    go->transform().set_position(b.position);
    go->AddComponent<BoxCollider>()->set_size(b.size);
  }
  Ref<GameObject> ground = GameObject::Create("Ground");
  ground->AddComponent<MeshCollider>()->SetTriangles(l.vertices, l.triangles);
}

// A bare Bullet world with everything it points to. Members are built in declaration order, so the
// configuration, dispatcher, broadphase and solver exist before the world that takes their
// addresses, and they outlive it.
struct RawWorld {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<std::unique_ptr<btTypedConstraint>> constraints;
  std::unique_ptr<btTriangleIndexVertexArray> mesh;
  std::vector<btScalar> vertices;
  std::vector<int> indices;

  // Bullet keeps raw pointers, and the vectors are destroyed before the world because they are
  // declared after it. Everything is therefore unregistered here first. Constraints go before
  // objects, since removing one still touches the two bodies it links.
  ~RawWorld() {
    for (auto& c : constraints) world.removeConstraint(c.get());
    for (auto& o : objects) world.removeCollisionObject(o.get());
  }
  // Adds an object without mass and takes ownership of its shape. The transform must be set before
  // the object joins the world, because adding it computes its bounding box from that transform.
  btCollisionObject& AddStatic(std::unique_ptr<btCollisionShape> shape, btVector3 at, int flags = 0) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shape.get());
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    // A new collision object already carries the static flag; OR-ing keeps it when extra flags are
    // passed.
    o->setCollisionFlags(o->getCollisionFlags() | flags);
    world.addCollisionObject(o.get());
    shapes.push_back(std::move(shape));
    objects.push_back(std::move(o));
    return *objects.back();
  }
  // Call once per world: the mesh shape reads vertices and indices in place, so they must be
  // filled before it is built and not resized afterwards. Boxes are given as half extents, so a
  // width of 8 becomes 4.
  void AddLevel(const Level& l) {
    for (const BoxSpec& b : l.boxes)
      AddStatic(std::make_unique<btBoxShape>(btVector3(b.size.x, b.size.y, b.size.z) * 0.5f),
                btVector3(b.position.x, b.position.y, b.position.z));
    for (const Vector3& v : l.vertices) vertices.insert(vertices.end(), {v.x, v.y, v.z});
    indices = l.triangles;
    mesh = std::make_unique<btTriangleIndexVertexArray>(static_cast<int>(indices.size() / 3), indices.data(),
                                                        3 * static_cast<int>(sizeof(int)),
                                                        static_cast<int>(l.vertices.size()), vertices.data(),
                                                        3 * static_cast<int>(sizeof(btScalar)));
    AddStatic(std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true), btVector3(0, 0, 0));
  }
};

// Times 10,000 casts per iteration through the engine's own call. The hit count is accumulated and
// handed to DoNotOptimize so the compiler can't drop the work.
void BM_Raycasts_Layer(benchmark::State& state) {
  EngineScope scope;
  const Level& l = MakeLevel();
  BuildLevelObjects(l);
  RaycastHit hit;
  for (auto _ : state) {
    int hits = 0;
    for (const auto& [o, d] : l.rays) hits += Physics::Raycast(o, d, hit, 100.0f) ? 1 : 0;
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(l.rays.size()));
}
BENCHMARK(BM_Raycasts_Layer)->Unit(benchmark::kMillisecond);

void BM_Raycasts_Bullet(benchmark::State& state) {
  RawWorld raw;
  const Level& l = MakeLevel();
  raw.AddLevel(l);
  raw.world.updateAabbs();
  for (auto _ : state) {
    int hits = 0;
    for (const auto& [o, d] : l.rays) {
      // Bullet takes end points, not a direction and a length. The directions are unit vectors, so
      // scaling by 100 matches the distance limit given to the layer.
      const btVector3 from(o.x, o.y, o.z), to = from + btVector3(d.x, d.y, d.z) * 100.0f;
      btCollisionWorld::ClosestRayResultCallback cb(from, to);
      // Ignores mesh triangles met from behind. The height field faces up and the rays come down,
      // so the field still counts.
      cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
      raw.world.rayTest(from, to, cb);
      hits += cb.hasHit() ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(l.rays.size()));
}
BENCHMARK(BM_Raycasts_Bullet)->Unit(benchmark::kMillisecond);

constexpr int kTriggers = 200;
constexpr int kRagdollParts = 10;
constexpr int kRagdolls = 2;

// A grid of 20 columns and 10 rows with a 3 unit pitch. Index 109 is column 9, row 5, so it lands
// at (-3, 1, 0), right under the first ragdoll. Zones are 2 high and centred at 1, so they rest on
// the ground at 0.
Vector3 TriggerPosition(int i) { return Vector3(static_cast<float>(i % 20) * 3.0f - 30.0f, 1.0f, static_cast<float>(i / 20) * 3.0f - 15.0f); }
// Each ragdoll is a vertical chain at x = -3 or x = 3, with parts 0.6 apart from height 2.0 to
// 7.4. That pitch equals the capsule length, so neighbours meet end to end.
Vector3 PartPosition(int ragdoll, int part) {
  return Vector3(static_cast<float>(ragdoll) * 6.0f - 3.0f, 2.0f + 0.6f * static_cast<float>(part), 0.0f);
}

void BM_FixedStep_Layer(benchmark::State& state) {
  EngineScope scope;
  Ref<GameObject> ground = GameObject::Create("Ground");
  ground->transform().set_position(Vector3(0, -0.5f, 0));
  ground->AddComponent<BoxCollider>()->set_size(Vector3(100, 1, 100));
  for (int i = 0; i < kTriggers; ++i) {
    Ref<GameObject> go = GameObject::Create("Zone");
    go->transform().set_position(TriggerPosition(i));
    Ref<BoxCollider> box = go->AddComponent<BoxCollider>();
    box->set_size(Vector3(2, 2, 2));
    box->set_isTrigger(true);
  }
  for (int r = 0; r < kRagdolls; ++r) {
    Ref<Rigidbody> previous;
    for (int p = 0; p < kRagdollParts; ++p) {
      Ref<GameObject> go = GameObject::Create("Part");
      go->transform().set_position(PartPosition(r, p));
      go->AddComponent<CapsuleCollider>()->set_height(0.6f);
      go->GetComponent<CapsuleCollider>()->set_radius(0.15f);
      Ref<Rigidbody> body = go->AddComponent<Rigidbody>();
      // The first part has nothing to hang on to, so 10 parts give 9 joints. previous starts empty
      // for each ragdoll, which keeps the two chains separate.
      if (previous) {
        Ref<CharacterJoint> j = go->AddComponent<CharacterJoint>();
        j->set_connectedBody(previous);
        j->set_anchor(Vector3(0, -0.3f, 0));
      }
      previous = body;
    }
  }
  // The parts lie in the trigger zones and on the ground: every step sends stay messages.
  for (int i = 0; i < 50; ++i) Physics::Simulate(0.02f);
  // The 50 steps above advance one simulated second before anything is counted, so start-up
  // allocations stay out of the average.
  long long allocations = 0, steps = 0;
  for (auto _ : state) {
    // The counter is read right around Simulate, so allocations made by the benchmark loop itself
    // are not charged to the step.
    const long long before = HeapAllocations();
    Physics::Simulate(0.02f);
    allocations += HeapAllocations() - before;
    steps += 1;
  }
  state.counters["allocs_per_step"] = static_cast<double>(allocations) / static_cast<double>(steps);
}
BENCHMARK(BM_FixedStep_Layer)->Unit(benchmark::kMicrosecond);

void BM_FixedStep_Bullet(benchmark::State& state) {
  RawWorld raw;
  raw.world.setGravity(btVector3(0, -9.81f, 0));
  raw.AddStatic(std::make_unique<btBoxShape>(btVector3(50, 0.5f, 50)), btVector3(0, -0.5f, 0));
  for (int i = 0; i < kTriggers; ++i) {
    const Vector3 p = TriggerPosition(i);
    // Half extents of 1 match the layer's 2 x 2 x 2 zones. The flag lets Bullet report overlaps
    // without pushing the bodies apart, which is how a trigger behaves.
    raw.AddStatic(std::make_unique<btBoxShape>(btVector3(1, 1, 1)), btVector3(p.x, p.y, p.z),
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
  }
  for (int r = 0; r < kRagdolls; ++r) {
    btRigidBody* previous = nullptr;
    for (int p = 0; p < kRagdollParts; ++p) {
      // Bullet's capsule height leaves out the caps: 0.3 + 2 x 0.15 = 0.6, the full height set in
      // the layer row.
      auto shape = std::make_unique<btCapsuleShape>(0.15f, 0.3f);
      btVector3 inertia;
      shape->calculateLocalInertia(1.0f, inertia);
      auto body = std::make_unique<btRigidBody>(1.0f, nullptr, shape.get(), inertia);
      const Vector3 at = PartPosition(r, p);
      body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z)));
      raw.world.addRigidBody(body.get());
      if (previous) {
        // Both frames name the same world point. Part 1 at height 2.6 minus 0.3 and part 0 at 2.0
        // plus 0.3 both give 2.3, so the joint starts without any error to correct.
        btTransform fa(btQuaternion::getIdentity(), btVector3(0, -0.3f, 0));
        btTransform fb(btQuaternion::getIdentity(), btVector3(0, 0.3f, 0));
        auto c = std::make_unique<btGeneric6DofSpring2Constraint>(*body, *previous, fa, fb, RO_XYZ);
        // The second argument turns off collisions between the two linked bodies, whose ends touch
        // at the joint.
        raw.world.addConstraint(c.get(), true);
        raw.constraints.push_back(std::move(c));
      }
      // The raw pointer stays good after the move below, because moving a unique_ptr does not move
      // the body it owns.
      previous = body.get();
      raw.shapes.push_back(std::move(shape));
      raw.objects.push_back(std::move(body));
    }
  }
  for (auto _ : state) {
    // With zero substeps Bullet takes the given time as one single step, so each iteration is
    // exactly one 0.02 s step.
    raw.world.stepSimulation(0.02f, 0, 0.02f);
    int touching = 0;
    // A manifold can exist for a pair whose bounding boxes overlap without touching, so only those
    // with contact points count.
    for (int i = 0; i < raw.dispatcher.getNumManifolds(); ++i)
      touching += raw.dispatcher.getManifoldByIndexInternal(i)->getNumContacts() > 0 ? 1 : 0;
    benchmark::DoNotOptimize(touching);
  }
}
BENCHMARK(BM_FixedStep_Bullet)->Unit(benchmark::kMicrosecond);

}  // namespace

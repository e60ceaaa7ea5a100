/*
 * Times single math operations: rotating a vector, composing transform matrices, and smoothing a
 * float and a vector. Each loop changes its own input from one iteration to the next and passes
 * the result to DoNotOptimize, so the compiler cannot drop or precompute the work.
 */
#include <benchmark/benchmark.h>

#include "engine/Math.h"

namespace {

using engine::Mathf;
using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

void BM_QuaternionTimesVector3(benchmark::State& state) {
  const Quaternion q = Quaternion::Euler(10.0f, 20.0f, 30.0f);
  Vector3 v(1.0f, 2.0f, 3.0f);
  for (auto _ : state) {
    // Each result is the next input, and a rotation keeps the length, so the values stay bounded.
    v = q * v;
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_QuaternionTimesVector3);

void BM_MatrixTrsMultiply(benchmark::State& state) {
  const Matrix4x4 parent = Matrix4x4::TRS(Vector3(1.0f, 2.0f, 3.0f), Quaternion::Euler(5.0f, 45.0f, 0.0f), Vector3::one());
  Vector3 position(0.5f, 0.0f, 0.25f);
  for (auto _ : state) {
    const Matrix4x4 local = Matrix4x4::TRS(position, Quaternion::Euler(0.0f, 10.0f, 0.0f), Vector3(2.0f, 2.0f, 2.0f));
    const Matrix4x4 world = parent * local;
    benchmark::DoNotOptimize(world);
    position.x += 1e-6f;
  }
}
BENCHMARK(BM_MatrixTrsMultiply);

void BM_SmoothDamp(benchmark::State& state) {
  float current = 0.0f;
  float velocity = 0.0f;
  for (auto _ : state) {
    current = Mathf::SmoothDamp(current, 10.0f, velocity, 0.3f, Mathf::Infinity, 1.0f / 60.0f);
    // Restarts short of the target so that the smoothing keeps moving; velocity is carried over.
    if (current > 9.9f) current = 0.0f;
    benchmark::DoNotOptimize(current);
  }
}
BENCHMARK(BM_SmoothDamp);

void BM_Vector3SmoothDamp(benchmark::State& state) {
  Vector3 current;
  Vector3 velocity;
  const Vector3 target(10.0f, -4.0f, 3.0f);
  for (auto _ : state) {
    current = Vector3::SmoothDamp(current, target, velocity, 0.3f, Mathf::Infinity, 1.0f / 60.0f);
    // The length is squared, so 0.01 means within 0.1 of the target.
    if ((current - target).sqrMagnitude() < 0.01f) current = Vector3::zero();
    benchmark::DoNotOptimize(current);
  }
}
BENCHMARK(BM_Vector3SmoothDamp);

}  // namespace

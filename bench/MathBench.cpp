// The math types run for every unit, tower and draw of every frame.

#include <benchmark/benchmark.h>

#include "Core/Math/BoundingBox.h"
#include "Core/Math/Matrix4.h"
#include "Core/Math/Random.h"
#include "Core/Math/Transform2D.h"

namespace {

// A unit's draw transform: rotation and translations, kept in simple mode.
void BM_Transform2DSimple(benchmark::State& state) {
  float angle = 0.0f;
  for (auto _ : state) {
    math::Transform2D t;
    t.Rotate(angle);
    t.Translate(512.0f, 384.0f);
    t.Translate(-3.0f, 7.0f);
    benchmark::DoNotOptimize(t.GetMatrix());
    angle += 1.0f;
  }
}
BENCHMARK(BM_Transform2DSimple);

// A framed sprite: scale, translate, scale, translate, then a rotation that composes.
void BM_Transform2DComposed(benchmark::State& state) {
  float angle = 0.0f;
  for (auto _ : state) {
    math::Transform2D t;
    t.Scale(1.1f, 1.1f);
    t.Translate(-200.0f, 50.0f);
    t.Scale(0.8f, 0.8f);
    t.Rotate(angle);
    t.Translate(512.0f, 384.0f);
    benchmark::DoNotOptimize(t.GetMatrix());
    angle += 1.0f;
  }
}
BENCHMARK(BM_Transform2DComposed);

// A layer in the tree: parent x local, then its box's eight corners re-boxed.
void BM_Matrix4LayerBox(benchmark::State& state) {
  math::Matrix4 parent, local;
  parent.SetRotation({0.1f, 0.2f, 0.3f});
  parent.SetTranslation({100.0f, 50.0f, 0.0f});
  local.SetScale({1.5f, 1.5f, 1.0f});
  local.SetTranslation({10.0f, 20.0f, 0.0f});
  math::BoundingBox box;
  box.AddPoint({0.0f, 0.0f, 0.0f});
  box.AddPoint({64.0f, 32.0f, 0.0f});
  for (auto _ : state) {
    math::Matrix4 world(false);
    world.SetProduct(local, parent);
    math::BoundingBox out;
    for (int i = 0; i < 8; ++i) {
      math::Vector3 corner;
      box.GetCorner(i, corner);
      world.TransformPoint(corner);
      out.AddPoint(corner);
    }
    benchmark::DoNotOptimize(out);
    local.m[12] += 1.0f;
  }
}
BENCHMARK(BM_Matrix4LayerBox);

void BM_Random(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(math::Random(0));
}
BENCHMARK(BM_Random);

}  // namespace

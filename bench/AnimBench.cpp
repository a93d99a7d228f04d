// Envelope evaluation per channel: a two-key linear channel (the dialog effects' kind), a
// ten-key TCB channel, and a 2D Bezier segment whose curve parameter is searched by halving.
#include <benchmark/benchmark.h>

#include <vector>

#include "Core/Animation/Envelope.h"

namespace {

animation::Envelope Channel(std::uint32_t shape, int keys) {
  animation::Envelope envelope;
  for (int i = 0; i < keys; ++i) {
    animation::Key key;
    key.time = 0.1f * static_cast<float>(i);
    key.value = static_cast<float>((i * 7) % 5);
    key.shape = shape;
    if (shape == animation::ShapeBezier2D) {
      key.p[0] = -0.02f;
      key.p[1] = 0.5f;
      key.p[2] = 0.04f;
      key.p[3] = -0.5f;
    }
    envelope.keys.push_back(key);
  }
  envelope.post = animation::BehaviourRepeat;
  return envelope;
}

void Evaluate(benchmark::State& state, std::uint32_t shape, int keys) {
  const animation::Envelope envelope = Channel(shape, keys);
  float t = 0.0f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(envelope.Evaluate(t));
    t += 0.0137f;
    if (t > 2.0f) t = 0.0f;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_EnvelopeLinearTwoKeys(benchmark::State& state) { Evaluate(state, animation::ShapeLinear, 2); }
void BM_EnvelopeTcbTenKeys(benchmark::State& state) { Evaluate(state, animation::ShapeTCB, 10); }
void BM_EnvelopeBezier2DTenKeys(benchmark::State& state) { Evaluate(state, animation::ShapeBezier2D, 10); }

}  // namespace

BENCHMARK(BM_EnvelopeLinearTwoKeys);
BENCHMARK(BM_EnvelopeTcbTenKeys);
BENCHMARK(BM_EnvelopeBezier2DTenKeys);

/*
 * Draws a particle emitter as a layer: Draw sets up the context with a DrawScope, draws the
 * emitter in place and restores the context.
 */
#include "Framework/Layer/ParticlesLayer.h"

#include <utility>

#include "Core/Particles/ParticleEmitter.h"
#include "Core/Render/DrawParticlesParam.h"
#include "Core/Render/Graphics.h"
#include "Framework/Layer/LayerDraw.h"

namespace layer {

ParticlesLayer::ParticlesLayer() = default;

ParticlesLayer::~ParticlesLayer() = default;

void ParticlesLayer::SetParticles(render::ParticleEmitter* emitter, bool owns) {
  // The owned emitter is moved aside first. When the same pointer is set again, it is released at
  // the end rather than deleted, and mOwned holds it again only with `owns`.
  std::unique_ptr<render::ParticleEmitter> old = std::move(mOwned);
  if (owns && emitter) mOwned.reset(emitter);
  mEmitter = emitter;
  if (old && old.get() == emitter) (void)old.release();
}

void ParticlesLayer::SetParticles(std::unique_ptr<render::ParticleEmitter> emitter) {
  SetParticles(emitter.release(), true);
}

QSResultEnum ParticlesLayer::Draw(render::Graphics* graphics) {
  if (!mEmitter || !graphics) return QS_OK;
  DrawScope scope(*graphics, *this, GetDrawAlpha(), false);
  render::DrawParticlesParam payload(graphics, mEmitter);
  InPlaceDraw wrapper;
  const QSResultEnum drawn = payload.Draw(wrapper);
  const QSResultEnum restored = scope.Finish();
  return drawn != QS_OK ? drawn : restored;
}

}  // namespace layer

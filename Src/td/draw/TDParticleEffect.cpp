/*
 * Wraps one emitter taken from a TDParticles port. update scales dt by timeScale, adds it to clock
 * and passes it to the emitter. The setters forward to the emitter and do nothing without one.
 * restart and release give the emitter back to the port, while the destructor lets a running one
 * finish.
 */
#include "Src/td/draw/TDParticleEffect.h"

TDParticleEffect::TDParticleEffect(TDParticles& particles, const std::string& emitter)
    : mParticles(&particles), mEmitter(particles.createEmitter(emitter)) {}

TDParticleEffect::~TDParticleEffect() {
  // Finishing lets the particles already out die away instead of vanishing.
  if (mEmitter && mEmitter->state() == TDEmitter::kRunning) mEmitter->setState(TDEmitter::kFinishing);
}

void TDParticleEffect::restart(const std::string& emitter) {
  release();
  mEmitter = mParticles->createEmitter(emitter);
  timeScale = 1.0f;
  clock = 0.0f;
}

void TDParticleEffect::release() {
  // The move leaves mEmitter null, so later calls behave as without an emitter.
  if (mEmitter) mParticles->recycle(std::move(mEmitter));
}

void TDParticleEffect::update(float dt) {
  const float scaled = timeScale * dt;
  clock += scaled;
  if (mEmitter) mEmitter->update(static_cast<double>(scaled));
}

int TDParticleEffect::state() const { return mEmitter ? mEmitter->state() : TDEmitter::kStopped; }

void TDParticleEffect::setState(int state) {
  if (mEmitter) mEmitter->setState(state);
}

void TDParticleEffect::setPosition(float x, float y) {
  if (mEmitter) mEmitter->setPosition(x, y);
}

void TDParticleEffect::setLoop(bool loop) {
  if (mEmitter) mEmitter->setLoop(loop);
}

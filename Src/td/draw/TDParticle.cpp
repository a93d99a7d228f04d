/*
 * Holds a group of emitters taken from a TDParticles port. The constructor makes at most one,
 * looping and running. update advances each emitter, finish tells each to finish, and
 * releaseEmitters hands them back to the port.
 */
#include "Src/td/draw/TDParticle.h"

#include <algorithm>

TDParticle::TDParticle(TDParticles& particles, const std::string& name) : mParticles(&particles) {
  if (name.empty()) return;
  if (std::unique_ptr<TDEmitter> emitter = particles.createEmitter(name)) {
    emitter->setLoop(true);
    emitter->setState(TDEmitter::kRunning);
    emitters.push_back(std::move(emitter));
  }
}

TDParticle::~TDParticle() = default;

void TDParticle::update(float dt) {
  for (const auto& emitter : emitters) emitter->update(static_cast<double>(dt));
}

bool TDParticle::isPlaying() const {
  // An empty group counts as not playing, so a particle whose name made no emitter reads as done.
  return !emitters.empty() && std::all_of(emitters.begin(), emitters.end(), [](const auto& emitter) {
    return emitter->state() == TDEmitter::kRunning;
  });
}

void TDParticle::releaseEmitters() {
  for (auto& emitter : emitters) mParticles->recycle(std::move(emitter));
  emitters.clear();
}

void TDParticle::finish() {
  for (const auto& emitter : emitters) emitter->setState(TDEmitter::kFinishing);
}

/*
 * Wraps engine particle emitters behind the level's emitter port. createEmitter asks the particle
 * system for an emitter by name and wraps it in an adapter that owns it. Each adapter method
 * forwards straight to the wrapped engine emitter, translating the position mode and the loop mode
 * into the engine's values.
 */
#include "Src/td/TDEngineParticles.h"

#include <utility>

#include "Core/Particles/ParticleEmitter.h"
#include "Core/Particles/ParticleSystem.h"

namespace {

constexpr int kEmitterOnlyMoves = 0;
constexpr int kPlayOnce = 0;
constexpr int kLoop = 1;

}  // namespace

TDEngineEmitter::TDEngineEmitter(std::unique_ptr<render::ParticleEmitter> emitter) : mEmitter(std::move(emitter)) {}

TDEngineEmitter::~TDEngineEmitter() = default;

void TDEngineEmitter::update(double dt) { mEmitter->Update(dt); }

int TDEngineEmitter::state() const { return mEmitter->GetState(); }

void TDEngineEmitter::setState(int state) { mEmitter->SetState(state); }

// kEmitterOnlyMoves is passed as the move mode, so only the emitter's origin changes.
void TDEngineEmitter::setPosition(float x, float y) { mEmitter->SetPosition({x, y}, kEmitterOnlyMoves); }

void TDEngineEmitter::setLoop(bool loop) { mEmitter->SetLoopMode(loop ? kLoop : kPlayOnce); }

void TDEngineEmitter::setDirection(float degrees) { mEmitter->SetDirection(degrees); }

TDEngineParticles::TDEngineParticles(render::ParticleSystem& system) : mSystem(&system) {}

std::unique_ptr<TDEmitter> TDEngineParticles::createEmitter(const std::string& name) {
  std::unique_ptr<render::ParticleEmitter> emitter = mSystem->CreateEmitter(name);
  // When the system has no emitter of that name, the port returns null, as its contract says.
  if (!emitter) return nullptr;
  return std::make_unique<TDEngineEmitter>(std::move(emitter));
}

#include "Src/td/draw/TDEngineParticles.h"

#include <utility>

#include "Core/Particles/ParticleEmitter.h"
#include "Core/Particles/ParticleSystem.h"

namespace {

constexpr int kEmitterOnlyMoves = 0;
constexpr int kPlayOnce = 0;
constexpr int kLoop = 1;

}  // namespace

TDEngineEmitter::TDEngineEmitter(std::unique_ptr<render::ParticleEmitter> emitter, const std::string& name)
    : mEmitter(std::move(emitter)), mName(name) {}

TDEngineEmitter::~TDEngineEmitter() = default;

void TDEngineEmitter::update(double dt) { mEmitter->Update(dt); }

int TDEngineEmitter::state() const { return mEmitter->GetState(); }

void TDEngineEmitter::setState(int state) { mEmitter->SetState(state); }

void TDEngineEmitter::setPosition(float x, float y) { mEmitter->SetPosition({x, y}, kEmitterOnlyMoves); }

void TDEngineEmitter::setLoop(bool loop) { mEmitter->SetLoopMode(loop ? kLoop : kPlayOnce); }

void TDEngineEmitter::setDirection(float degrees) { mEmitter->SetDirection(degrees); }

TDEngineParticles::TDEngineParticles(render::ParticleSystem& system) : mSystem(&system) {}

std::unique_ptr<TDEmitter> TDEngineParticles::createEmitter(const std::string& name) {
  for (std::size_t i = mSpare.size(); i-- > 0;) {
    if (mSpare[i]->mName != name) continue;
    std::unique_ptr<TDEngineEmitter> reused = std::move(mSpare[i]);
    mSpare[i] = std::move(mSpare.back());
    mSpare.pop_back();
    if (mSystem->RenewEmitter(*reused->mEmitter, name)) return reused;
    break;  // the effect is gone from the file: none of that name can be renewed
  }
  std::unique_ptr<render::ParticleEmitter> emitter = mSystem->CreateEmitter(name);
  if (!emitter) return nullptr;
  return std::make_unique<TDEngineEmitter>(std::move(emitter), name);
}

void TDEngineParticles::recycle(std::unique_ptr<TDEmitter> emitter) {
  // Only emitters of this port's kind are kept; any other goes here.
  if (!dynamic_cast<TDEngineEmitter*>(emitter.get()) || mSpare.size() >= kMaxSpare) return;
  if (mSpare.capacity() == 0) mSpare.reserve(kMaxSpare);
  auto* engine = static_cast<TDEngineEmitter*>(emitter.release());
  // Its library emitter goes now (the library keeps the storage): only emitters in use count.
  engine->mEmitter->Release();
  mSpare.emplace_back(engine);
}

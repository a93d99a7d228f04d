#pragma once

#include <memory>
#include <string>

#include "Src/td/TDPorts.h"

// The game's handle on one particle emitter; without an emitter (the particle file lacks
// the name, or no particle system runs) only its clock advances.
class TDParticleEffect {
 public:
  TDParticleEffect(TDParticles& particles, const std::string& emitter);
  // A playing emitter is told to finish before it goes.
  ~TDParticleEffect();
  TDParticleEffect(const TDParticleEffect&) = delete;
  TDParticleEffect& operator=(const TDParticleEffect&) = delete;

  // As new, on an emitter of that name; the previous emitter goes back to the port.
  void restart(const std::string& emitter);
  // Gives the emitter back to the port (the effect is done with it): it then has none.
  void release();

  void update(float dt);
  TDEmitter* emitter() const { return mEmitter.get(); }
  // The emitter's state, kStopped without one.
  int state() const;
  void setState(int state);
  void setPosition(float x, float y);
  void setLoop(bool loop);

  float timeScale = 1.0f;
  float clock = 0.0f;

 private:
  TDParticles* mParticles;
  std::unique_ptr<TDEmitter> mEmitter;
};

#pragma once
// The level's particle port over the engine's particle system: the effects the level makes
// run and draw as the particle file describes them.

#include <memory>
#include <string>

#include "Src/td/TDPorts.h"

namespace render {
class ParticleSystem;
}

class TDEngineEmitter : public TDEmitter {
 public:
  explicit TDEngineEmitter(std::unique_ptr<render::ParticleEmitter> emitter);
  ~TDEngineEmitter() override;

  void update(double dt) override;
  int state() const override;
  void setState(int state) override;
  // Only the emitter moves; its live particles stay where they were born.
  void setPosition(float x, float y) override;
  // Looping emitters loop; the others play once, whatever the file says.
  void setLoop(bool loop) override;
  void setDirection(float degrees) override;
  render::ParticleEmitter* engineEmitter() override { return mEmitter.get(); }

 private:
  std::unique_ptr<render::ParticleEmitter> mEmitter;
};

class TDEngineParticles : public TDParticles {
 public:
  // Emitters of `system`, which must outlive them.
  explicit TDEngineParticles(render::ParticleSystem& system);
  std::unique_ptr<TDEmitter> createEmitter(const std::string& name) override;

 private:
  render::ParticleSystem* mSystem;
};

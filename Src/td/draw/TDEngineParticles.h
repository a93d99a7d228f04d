#pragma once
// The level's particle port over the engine's particle system: the effects the level makes
// run and draw as the particle file describes them.

#include <memory>
#include <string>
#include <vector>

#include "Src/td/TDPorts.h"

namespace render {
class ParticleSystem;
}

class TDEngineEmitter : public TDEmitter {
 public:
  TDEngineEmitter(std::unique_ptr<render::ParticleEmitter> emitter, const std::string& name);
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
  friend class TDEngineParticles;
  std::unique_ptr<render::ParticleEmitter> mEmitter;
  std::string mName;  // the effect it was made of
};

class TDEngineParticles : public TDParticles {
 public:
  // Emitters of `system`, which must outlive them.
  explicit TDEngineParticles(render::ParticleSystem& system);
  // A recycled emitter of that effect renewed when there is one, else a new one.
  std::unique_ptr<TDEmitter> createEmitter(const std::string& name) override;
  void recycle(std::unique_ptr<TDEmitter> emitter) override;

 private:
  // Recycled emitters kept for their effects' next starts; past this many they go.
  static constexpr std::size_t kMaxSpare = 1024;

  render::ParticleSystem* mSystem;
  std::vector<std::unique_ptr<TDEngineEmitter>> mSpare;
};

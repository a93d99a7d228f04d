#pragma once

#include <memory>

#include "Framework/Layer/Layer.h"

namespace render {
class ParticleEmitter;
}

namespace layer {

// Draws an emitter's live particles under the layer's world transform, always alpha
// blended (the emitter blends its intense lists additively itself). It has no bounds of its
// own and is never hit.
class ParticlesLayer : public Layer {
 public:
  ParticlesLayer();
  ~ParticlesLayer() override;

  // With `owns` the layer deletes the emitter; a previous owned one goes, unless it is the
  // same emitter set again.
  void SetParticles(render::ParticleEmitter* emitter, bool owns = false);
  void SetParticles(std::unique_ptr<render::ParticleEmitter> emitter);
  render::ParticleEmitter* GetParticles() const { return mEmitter; }
  bool OwnsParticles() const { return mOwned != nullptr; }

  QSResultEnum Draw(render::Graphics* graphics) override;

 private:
  render::ParticleEmitter* mEmitter = nullptr;
  std::unique_ptr<render::ParticleEmitter> mOwned;
};

}  // namespace layer

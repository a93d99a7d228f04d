#pragma once
// Particle-emitter groups drawn in the level: the beam of a teleport tower is one.

#include <memory>
#include <string>
#include <vector>

#include "Core/Math/Transform2D.h"
#include "Src/td/TDPorts.h"

class TDParticle {
 public:
  // With a name, one emitter of that name, looping and started.
  TDParticle(TDParticles& particles, const std::string& name);
  virtual ~TDParticle();
  TDParticle(const TDParticle&) = delete;
  TDParticle& operator=(const TDParticle&) = delete;

  virtual void update(float dt);
  // Every emitter with the particle's transform.
  virtual void draw(render::Graphics& graphics);
  // At least one emitter, and every emitter playing.
  bool isPlaying() const;
  // Tells every emitter to finish.
  void finish();
  // Gives every emitter back to the port: the particle then has none.
  void releaseEmitters();

  std::vector<std::unique_ptr<TDEmitter>> emitters;
  math::Transform2D transform;

 protected:
  TDParticles* mParticles;
};

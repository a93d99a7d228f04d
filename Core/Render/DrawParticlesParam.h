#pragma once

#include <cstdint>

#include "Core/Base/Result.h"
#include "Core/Render/DrawParam.h"
#include "Core/Render/GraphicsFriend.h"

namespace math {
struct BoundingBox;
}

namespace render {

class ParticleEmitter;

// What an emitter's draw reports: the particles it drew, and, when asked, the box of their
// vertices before any transform (local) and after the parameter's transform (transformed).
// The boxes are emptied first, so a draw of nothing leaves them empty.
struct ParticleDrawRecord {
  std::uint32_t count = 0;
  math::BoundingBox* local = nullptr;
  math::BoundingBox* transformed = nullptr;
};

// The payload of a particle draw: the emitter's live particles, one indexed draw per list.
struct DrawParticlesParam : GraphicsFriend {
  static constexpr unsigned kConversions = kConvertTransform;

  DrawParticlesParam() = default;
  DrawParticlesParam(Graphics* context, ParticleEmitter* drawn) : GraphicsFriend(context), emitter(drawn) {}

  // A null emitter draws nothing.
  QSResultEnum Draw(DrawParam& param);

  ParticleEmitter* emitter = nullptr;
  std::uint32_t* drawnCount = nullptr;  // receives the number of particles drawn
  math::BoundingBox* localBounds = nullptr;
  math::BoundingBox* transformedBounds = nullptr;
};

}  // namespace render

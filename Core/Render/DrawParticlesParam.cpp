/*
 * Runs a particle draw through its emitter, then copies the drawn count out to the caller when a
 * pointer is set.
 */
#include "Core/Render/DrawParticlesParam.h"

#include "Core/Particles/ParticleEmitter.h"

namespace render {

QSResultEnum DrawParticlesParam::Draw(DrawParam& param) {
  ParticleDrawRecord record{0, localBounds, transformedBounds};
  const QSResultEnum result = emitter ? emitter->Draw(mContext, &param, &record) : QS_OK;
  if (drawnCount) *drawnCount = record.count;
  return result;
}

}  // namespace render

/*
 * Marks variables as set, and records a texture variable as its raw Texture pointer, which Apply
 * reads back and hands to the device.
 */
#include "Core/Render/Shaders/ShaderVariable.h"

#include "Core/Render/Shaders/ShaderImpl.h"

namespace render {

void ShaderVariable::MarkSet() {
  mSet = true;
  mOwner->SetVariablesChanged();
}

QSResultEnum ShaderTextureVariable::Record(base::Stream& stream) const {
  return stream.Write(&mTexture, sizeof mTexture) == sizeof mTexture ? QS_OK : QS_FAIL;
}

QSResultEnum ShaderTextureVariable::Apply(base::Stream& stream) {
  Texture* texture = nullptr;
  if (stream.Read(&texture, sizeof texture) != sizeof texture) return QS_FAIL;
  return mDevice->SetTexture(texture);
}

}  // namespace render

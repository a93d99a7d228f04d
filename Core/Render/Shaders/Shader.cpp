/*
 * Loads a shader's vertex and pixel texts from files named after the resource, has the renderer
 * build the device pair from them, then creates the pair's variables through InitVariables;
 * ShaderTextured adds its sampler variable after the base projection variable. The variable
 * pointers point into the pair's own list, so they are cleared whenever the pair is replaced or
 * deleted. Until InitVariables succeeds, SetProjection and SetTexture do nothing.
 */
#include "Core/Render/Shaders/Shader.h"

#include <string>

#include "Core/Base/LogStatement.h"
#include "Core/Base/TextFile.h"
#include "Core/Render/Render.h"
#include "Core/Resource/ResourceManager.h"

namespace render {

Shader::Shader(std::unique_ptr<ShaderImpl> impl, Render* render)
    : resource::Resource(true), mRender(render), mImpl(std::move(impl)) {}

Shader::~Shader() = default;

QSResultEnum Shader::Destroy() { return resource::ResourceManager::Release<Shader>(this); }

QSResultEnum Shader::DoLoad() {
  if (!mRender) return QS_FAIL;
  // A resource named "Blur" reads BlurPS.hlsl and BlurVS.hlsl.
  const std::string pixelText = base::ReadTextFile(GetName() + L"PS.hlsl");
  const std::string vertexText = base::ReadTextFile(GetName() + L"VS.hlsl");
  // An empty file counts as missing; nothing is created and any pair already held stays in place.
  if (pixelText.empty() || vertexText.empty()) {
    QS_LOG(L"%s(0): shader texts missing or empty\n") << GetName();
    return QS_FAIL;
  }
  std::unique_ptr<ShaderImpl> impl;
  const QSResultEnum result = mRender->CreateShader(vertexText, pixelText, impl);
  // A failed creation keeps the previous pair and its variables untouched.
  if (result != QS_OK) return result;
  if (!impl) return QS_FAIL;
  mImpl = std::move(impl);
  // Moving the new pair in deletes the old one with its variables, so the old projection pointer
  // must not be used again.
  mProjection = nullptr;
  // If the variable cannot be made the load fails, although the new pair stays in place.
  return InitVariables();
}

QSResultEnum Shader::DoUnLoad() {
  // Cleared before the reset because it points into the pair being deleted.
  mProjection = nullptr;
  mImpl.reset();
  return QS_OK;
}

QSResultEnum Shader::InitVariables() {
  if (!mImpl) return QS_FAIL;
  return mImpl->AddMatrixVariable(kProjectionName, mProjection);
}

void Shader::SetProjection(const math::Matrix4* projection) {
  if (mProjection) mProjection->Set(projection);
}

QSResultEnum ShaderTextured::Destroy() { return resource::ResourceManager::Release<ShaderTextured>(this); }

QSResultEnum ShaderTextured::DoUnLoad() {
  mTexture = nullptr;
  return Shader::DoUnLoad();
}

QSResultEnum ShaderTextured::InitVariables() {
  // Cleared first so that a failing base InitVariables cannot leave it pointing into a deleted
  // pair.
  mTexture = nullptr;
  const QSResultEnum result = Shader::InitVariables();
  if (result != QS_OK) return result;
  // GetImpl is non-null here: the base returns QS_OK only when a pair exists.
  return GetImpl()->AddTextureVariable(kSamplerName, mTexture);
}

void ShaderTextured::SetTexture(Texture* texture) {
  if (mTexture) mTexture->Set(texture);
}

}  // namespace render

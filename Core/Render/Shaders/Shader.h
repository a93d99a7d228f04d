#pragma once

#include <memory>

#include "Core/Math/Matrix4.h"
#include "Core/Resource/Resource.h"
#include "Core/Render/Shaders/ShaderImpl.h"
#include "Core/Render/Shaders/ShaderVariable.h"

namespace render {

class Render;
class Texture;

// A shader pair as the engine sees it: a resource that owns its device pair and holds the
// projection variable "Proj". Setting a variable touches no device; the renderer records it.
class Shader : public resource::Resource {
 public:
  static constexpr const char* kProjectionName = "Proj";

  Shader() = default;
  // Made with its pair in place, hence loaded.
  Shader(std::unique_ptr<ShaderImpl> impl, Render* render);
  ~Shader() override;

  QSResultEnum Destroy() override;
  // Reads <name>VS.hlsl and <name>PS.hlsl and has the renderer make the pair from them.
  QSResultEnum DoLoad() override;
  // Deletes the pair.
  QSResultEnum DoUnLoad() override;
  // Creates the variables in the pair; the renderer runs it once for each built-in shader.
  virtual QSResultEnum InitVariables();

  // Records nothing when the pointer is the one already set. The matrix is read at
  // replay, so it must outlive the frame.
  void SetProjection(const math::Matrix4* projection);

  ShaderImpl* GetImpl() const { return mImpl.get(); }
  void SetRender(Render* render) { mRender = render; }

 private:
  Render* mRender = nullptr;
  std::unique_ptr<ShaderImpl> mImpl;
  ShaderScalarPointer<math::Matrix4>* mProjection = nullptr;  // owned by mImpl
};

// A shader that samples a texture through "TextureSampler".
class ShaderTextured : public Shader {
 public:
  static constexpr const char* kSamplerName = "TextureSampler";

  using Shader::Shader;

  QSResultEnum Destroy() override;
  QSResultEnum DoUnLoad() override;
  QSResultEnum InitVariables() override;

  // Records nothing when the texture is the one already set.
  void SetTexture(Texture* texture);

 private:
  ShaderTextureVariable* mTexture = nullptr;  // owned by the pair
};

}  // namespace render

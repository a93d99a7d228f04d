#pragma once
// A vertex- and pixel-shader pair on the graphics device (Platform/Gpu), compiled from GLSL
// 330 texts by the device's shader compiler, with its constant tables.

#include <memory>
#include <string>

#include "Core/Render/Shaders/ShaderImpl.h"
#include "Platform/Gpu/Device.h"
#include "Platform/Gpu/ShaderCompiler.h"

namespace render {

class ShaderImplDX9 final : public ShaderImpl {
 public:
  ShaderImplDX9(Render* render, gpu::Device* device);
  ~ShaderImplDX9() override;

  // Compiles and creates both stages; QS_FAIL when either text does not compile or the
  // device refuses the code. Compiler messages are logged either way.
  QSResultEnum Create(const std::string& vertexText, const std::string& pixelText);

  QSResultEnum CreateScalarVariable(const std::string& name, int table,
                                    std::unique_ptr<ShaderScalarVariableImpl>& out) override;
  QSResultEnum CreateTextureVariable(const std::string& name,
                                     std::unique_ptr<ShaderTextureVariableImpl>& out) override;

  gpu::VertexShader* GetVertexShader() const { return mVertexShader.Get(); }
  gpu::PixelShader* GetPixelShader() const { return mPixelShader.Get(); }
  const gpu::ConstantTable* GetVertexConstants() const { return mVertexConstants.get(); }
  const gpu::ConstantTable* GetPixelConstants() const { return mPixelConstants.get(); }
  const std::string& GetVertexText() const { return mVertexText; }
  const std::string& GetPixelText() const { return mPixelText; }

 private:
  gpu::Device* mDevice;
  gpu::Ref<gpu::VertexShader> mVertexShader;
  gpu::Ref<gpu::PixelShader> mPixelShader;
  std::unique_ptr<gpu::ConstantTable> mVertexConstants;
  std::unique_ptr<gpu::ConstantTable> mPixelConstants;
  std::string mVertexText;
  std::string mPixelText;
};

// A constant of one stage; a name the stage lacks leaves a null handle, and setting it
// then does nothing.
class ShaderScalarVariableImplDX9 final : public ShaderScalarVariableImpl {
 public:
  ShaderScalarVariableImplDX9(gpu::Device* device, const gpu::ConstantTable* table, gpu::ConstantHandle handle)
      : mDevice(device), mTable(table), mHandle(handle) {}

  QSResultEnum SetMatrix(const math::Matrix4& value) override;
  QSResultEnum SetVector4(const float value[4]) override;
  QSResultEnum SetVector3(const float value[3]) override;
  QSResultEnum SetVector2(const float value[2]) override;
  QSResultEnum SetFloat(float value) override;

  gpu::ConstantHandle GetHandle() const { return mHandle; }

 private:
  gpu::Device* mDevice;
  const gpu::ConstantTable* mTable;
  gpu::ConstantHandle mHandle;
};

// A sampler of the pixel stage, bound through its sampler register.
class ShaderTextureVariableImplDX9 final : public ShaderTextureVariableImpl {
 public:
  ShaderTextureVariableImplDX9(gpu::Device* device, std::uint32_t sampler) : mDevice(device), mSampler(sampler) {}

  QSResultEnum SetTexture(Texture* texture) override;
  std::uint32_t GetSampler() const { return mSampler; }

 private:
  gpu::Device* mDevice;
  std::uint32_t mSampler;
};

// The built-in pairs' texts.
extern const char* const gVertexShaderGeomText;
extern const char* const gPixelShaderGeomText;
extern const char* const gVertexShaderTexturedMultText;
extern const char* const gPixelShaderTexturedMultText;
extern const char* const gVertexShaderTexturedTintText;
extern const char* const gPixelShaderTexturedTintText;

}  // namespace render

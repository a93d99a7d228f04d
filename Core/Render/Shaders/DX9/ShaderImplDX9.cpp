/*
 * Compiles a vertex and a pixel shader from text for a gpu device, and creates objects that set
 * those shaders' constants and textures. Create has to run before the variable factories: they
 * read the constant tables it keeps, and they return QS_FAIL while a needed table is empty. Scalar
 * variables write through a constant table and a handle looked up by name. Texture variables bind
 * to the sampler register that the pixel table reports for the name.
 */
#include "Core/Render/Shaders/DX9/ShaderImplDX9.h"

#include "Core/Base/Encoding.h"
#include "Core/Base/LogStatement.h"
#include "Core/Render/DX9/TextureDX9.h"

namespace render {

namespace {

// Compiles one stage. Messages are logged whether or not the text compiled: a failed
// built-in pair would otherwise leave nothing to read but a failed start-up.
bool Compile(const std::string& text, const char* entry, const char* profile, gpu::CompiledShader& out) {
  const gpu::Result result = gpu::CompileShader(text, entry, profile, out);
  if (!out.messages.empty()) QS_LOG_BLOCK(L"%s\n") << base::Utf8ToWide(out.messages);
  // A compile counts as successful only when the call succeeds and both the code and the constant
  // table are present.
  return gpu::Succeeded(result) && out.code && out.constants;
}

}  // namespace

ShaderImplDX9::ShaderImplDX9(Render* render, gpu::Device* device) : ShaderImpl(render), mDevice(device) {}

ShaderImplDX9::~ShaderImplDX9() = default;

QSResultEnum ShaderImplDX9::Create(const std::string& vertexText, const std::string& pixelText) {
  // The texts are stored before the device check, so they are kept even when there is no device or
  // a stage fails.
  mVertexText = vertexText;
  mPixelText = pixelText;
  if (!mDevice) return QS_FAIL;

  gpu::CompiledShader vertex;
  // The vertex stage is compiled and created first. If it fails at any step, the pixel stage is
  // never attempted.
  if (!Compile(mVertexText, "vertex_shader", "vs_1_1", vertex)) return QS_FAIL;
  // The constant table is kept before the device shader is created, so it remains even if that
  // creation fails.
  mVertexConstants = std::move(vertex.constants);
  if (!gpu::Succeeded(mDevice->CreateVertexShader(*vertex.code, mVertexShader))) return QS_FAIL;

  gpu::CompiledShader pixel;
  if (!Compile(mPixelText, "pixel_shader", "ps_2_0", pixel)) return QS_FAIL;
  mPixelConstants = std::move(pixel.constants);
  if (!gpu::Succeeded(mDevice->CreatePixelShader(*pixel.code, mPixelShader))) return QS_FAIL;
  return QS_OK;
}

QSResultEnum ShaderImplDX9::CreateScalarVariable(const std::string& name, int table,
                                                 std::unique_ptr<ShaderScalarVariableImpl>& out) {
  // Any table value other than kPixelConstants selects the vertex table.
  const gpu::ConstantTable* constants = table == kPixelConstants ? mPixelConstants.get() : mVertexConstants.get();
  if (!constants) return QS_FAIL;
  out = std::make_unique<ShaderScalarVariableImplDX9>(mDevice, constants, constants->GetConstantByName(name));
  return QS_OK;
}

QSResultEnum ShaderImplDX9::CreateTextureVariable(const std::string& name,
                                                  std::unique_ptr<ShaderTextureVariableImpl>& out) {
  if (!mPixelConstants) return QS_FAIL;
  gpu::ConstantDesc desc;
  // Texture variables are looked up only in the pixel table, and its register index becomes the
  // sampler the variable binds.
  if (!gpu::Succeeded(mPixelConstants->GetConstantDesc(mPixelConstants->GetConstantByName(name), desc))) {
    return QS_FAIL;
  }
  out = std::make_unique<ShaderTextureVariableImplDX9>(mDevice, desc.registerIndex);
  return QS_OK;
}

QSResultEnum ShaderScalarVariableImplDX9::SetMatrix(const math::Matrix4& value) {
  return gpu::Succeeded(mTable->SetMatrix(*mDevice, mHandle, value.m)) ? QS_OK : QS_FAIL;
}

QSResultEnum ShaderScalarVariableImplDX9::SetVector4(const float value[4]) {
  return gpu::Succeeded(mTable->SetVector(*mDevice, mHandle, value)) ? QS_OK : QS_FAIL;
}

QSResultEnum ShaderScalarVariableImplDX9::SetVector3(const float value[3]) {
  // The missing w is padded with 1, so (2, 3, 4) is written as (2, 3, 4, 1).
  const float v[4] = {value[0], value[1], value[2], 1.0f};
  return SetVector4(v);
}

QSResultEnum ShaderScalarVariableImplDX9::SetVector2(const float value[2]) {
  // This pads z with 0 and w with 1, so (2, 3) is written as (2, 3, 0, 1).
  const float v[4] = {value[0], value[1], 0.0f, 1.0f};
  return SetVector4(v);
}

QSResultEnum ShaderScalarVariableImplDX9::SetFloat(float value) {
  return gpu::Succeeded(mTable->SetFloat(*mDevice, mHandle, value)) ? QS_OK : QS_FAIL;
}

QSResultEnum ShaderTextureVariableImplDX9::SetTexture(Texture* texture) {
  // Null unbinds the sampler. Any non-null texture must be a TextureDX9, because the cast is not
  // checked.
  gpu::Texture* deviceTexture = texture ? static_cast<TextureDX9*>(texture)->GetDeviceTexture() : nullptr;
  return gpu::Succeeded(mDevice->SetTexture(mSampler, deviceTexture)) ? QS_OK : QS_FAIL;
}

}  // namespace render

/*
 * Holds a pair's variables in creation order and moves their values through a stream:
 * WriteVariables records each variable that has a value with its index, and ReadVariables replays
 * those records onto the device by index. The pair lists itself with its renderer for its
 * lifetime. Adding a variable, a device reset or an unbind sets the variables-changed flag, and
 * the latter two mark every variable, so the next write records them all.
 */
#include "Core/Render/Shaders/ShaderImpl.h"

#include <cstdint>

#include "Core/Render/Render.h"

namespace render {

ShaderImpl::ShaderImpl(Render* render) : DeviceObject(render) {
  // With a null renderer the pair is listed nowhere; the destructor then has nothing to remove.
  if (render) render->AddShaderImpl(this);
}

ShaderImpl::~ShaderImpl() {
  if (Render* render = GetRender()) render->RemoveShaderImpl(this);
}

void ShaderImpl::OnDeviceReset() { MarkAllVariables(); }

void ShaderImpl::OnUnbind() { MarkAllVariables(); }

void ShaderImpl::MarkAllVariables() {
  // MarkSet already raises the flag through the owner; the assignment also covers an empty list.
  for (auto& variable : mVariables) variable->MarkSet();
  mVariablesChanged = true;
}

QSResultEnum ShaderImpl::AddMatrixVariable(const std::string& name, ShaderScalarPointer<math::Matrix4>*& out) {
  // Every failure path leaves out null.
  out = nullptr;
  // At most 255 variables, so indices run 0 to 254 and the count fits one byte.
  if (mVariables.size() >= kMaxVariables) return QS_FAIL;
  std::unique_ptr<ShaderScalarVariableImpl> device;
  // Matrix variables always come from the vertex stage's constant table.
  if (CreateScalarVariable(name, kVertexConstants, device) != QS_OK || !device) return QS_FAIL;
  auto variable = std::make_unique<ShaderScalarPointer<math::Matrix4>>(this, std::move(device));
  out = variable.get();
  // The list owns the variable; the returned pointer stays valid as long as the pair lives.
  mVariables.push_back(std::move(variable));
  mVariablesChanged = true;
  return QS_OK;
}

QSResultEnum ShaderImpl::AddTextureVariable(const std::string& name, ShaderTextureVariable*& out) {
  out = nullptr;
  if (mVariables.size() >= kMaxVariables) return QS_FAIL;
  std::unique_ptr<ShaderTextureVariableImpl> device;
  if (CreateTextureVariable(name, device) != QS_OK || !device) return QS_FAIL;
  auto variable = std::make_unique<ShaderTextureVariable>(this, std::move(device));
  out = variable.get();
  mVariables.push_back(std::move(variable));
  mVariablesChanged = true;
  return QS_OK;
}

QSResultEnum ShaderImpl::WriteVariables(base::Stream& stream) {
  std::uint8_t count = 0;
  for (const auto& variable : mVariables) count += variable->IsSet() ? 1 : 0;
  // Two set variables at indices 0 and 2 write the byte 2, then 0 and its record, then 2 and its
  // record.
  if (stream.Write(&count, 1) != 1) return QS_FAIL;
  for (std::size_t i = 0; i < mVariables.size(); ++i) {
    if (!mVariables[i]->IsSet()) continue;
    const auto index = static_cast<std::uint8_t>(i);
    if (stream.Write(&index, 1) != 1) return QS_FAIL;
    const QSResultEnum result = mVariables[i]->Record(stream);
    if (result != QS_OK) return result;
  }
  // Cleared only after every record is written; a failed write leaves the flag set.
  mVariablesChanged = false;
  return QS_OK;
}

QSResultEnum ShaderImpl::ReadVariables(base::Stream& stream) {
  std::uint8_t count = 0;
  if (stream.Read(&count, 1) != 1) return QS_FAIL;
  for (std::uint8_t n = 0; n < count; ++n) {
    std::uint8_t index = 0;
    // A failure partway leaves the variables already replayed applied on the device.
    if (stream.Read(&index, 1) != 1 || index >= mVariables.size()) return QS_FAIL;
    // Apply must read exactly the bytes Record wrote, or the next index byte is misread.
    const QSResultEnum result = mVariables[index]->Apply(stream);
    if (result != QS_OK) return result;
  }
  return QS_OK;
}

}  // namespace render

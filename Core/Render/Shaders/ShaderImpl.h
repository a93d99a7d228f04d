#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Core/Base/Result.h"
#include "Core/Base/Stream.h"
#include "Core/Math/Matrix4.h"
#include "Core/Render/DeviceObject.h"
#include "Core/Render/Shaders/ShaderVariable.h"

namespace render {

// Constant tables of CreateScalarVariable.
inline constexpr int kVertexConstants = 0;
inline constexpr int kPixelConstants = 1;

// A device vertex- and pixel-shader pair, made by the back end, with its variables in
// creation order (their index is what the command stream records).
class ShaderImpl : public DeviceObject {
 public:
  explicit ShaderImpl(Render* render);
  virtual ~ShaderImpl();

  // After a device reset every variable is recorded again.
  virtual void OnDeviceReset();
  virtual void OnDeviceLost() {}
  virtual void OnBind() {}
  // When the pair stops being the device's, its next use records every variable again:
  // another pair may have taken the device's texture stage meanwhile.
  virtual void OnUnbind();
  virtual QSResultEnum CreateScalarVariable(const std::string& name, int table,
                                            std::unique_ptr<ShaderScalarVariableImpl>& out) = 0;
  virtual QSResultEnum CreateTextureVariable(const std::string& name,
                                             std::unique_ptr<ShaderTextureVariableImpl>& out) = 0;

  // A vertex-shader matrix variable; QS_FAIL when the device variable cannot be made.
  QSResultEnum AddMatrixVariable(const std::string& name, ShaderScalarPointer<math::Matrix4>*& out);
  QSResultEnum AddTextureVariable(const std::string& name, ShaderTextureVariable*& out);

  // The body of a shader-variables record: the count of variables that have a value,
  // then each one's index and record. Clears the variables-changed flag.
  QSResultEnum WriteVariables(base::Stream& stream);
  // Replays such a body; an index outside the list fails.
  QSResultEnum ReadVariables(base::Stream& stream);

  bool VariablesChanged() const { return mVariablesChanged; }
  void SetVariablesChanged() { mVariablesChanged = true; }
  // Every variable is recorded again at the next draw.
  void MarkAllVariables();
  // Variables holding a texture that is being deleted let go of it.
  void ForgetTexture(const Texture* texture) {
    for (auto& variable : mVariables) variable->ForgetTexture(texture);
  }
  std::size_t GetVariableCount() const { return mVariables.size(); }

 private:
  // Indices are recorded as one byte.
  static constexpr std::size_t kMaxVariables = 255;

  std::vector<std::unique_ptr<ShaderVariable>> mVariables;
  bool mVariablesChanged = true;
};

}  // namespace render

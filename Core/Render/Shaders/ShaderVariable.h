#pragma once
// Shader variables keep their value and flag their shader pair as changed; the renderer
// records the values into the command stream and they reach the device at replay.

#include <cstdint>
#include <memory>

#include "Core/Base/NoCopy.h"
#include "Core/Base/Result.h"
#include "Core/Base/Stream.h"
#include "Core/Math/Matrix4.h"

namespace render {

class ShaderImpl;
class Texture;

// The device side of a scalar (constant) variable, made by the back end.
class ShaderScalarVariableImpl {
 public:
  virtual ~ShaderScalarVariableImpl() = default;
  virtual QSResultEnum SetMatrix(const math::Matrix4& value) = 0;
  virtual QSResultEnum SetVector4(const float value[4]) = 0;
  virtual QSResultEnum SetVector3(const float value[3]) = 0;  // as (x, y, z, 1)
  virtual QSResultEnum SetVector2(const float value[2]) = 0;  // as (x, y, 0, 1)
  virtual QSResultEnum SetFloat(float value) = 0;
};

// The device side of a texture variable, made by the back end.
class ShaderTextureVariableImpl {
 public:
  virtual ~ShaderTextureVariableImpl() = default;
  virtual QSResultEnum SetTexture(Texture* texture) = 0;
};

class ShaderVariable : public base::NoCopy {
 public:
  explicit ShaderVariable(ShaderImpl* owner) : mOwner(owner) {}
  virtual ~ShaderVariable() = default;

  // Writes the value's record into the command stream.
  virtual QSResultEnum Record(base::Stream& stream) const = 0;
  // Reads a record written by Record and gives the value to the device.
  virtual QSResultEnum Apply(base::Stream& stream) = 0;
  // The texture is being deleted: a variable holding it lets go of it.
  virtual void ForgetTexture(const Texture*) {}

  // Whether the variable has a value to record; set at construction and by every change.
  bool IsSet() const { return mSet; }
  // Sets the flag and the owning pair's variables-changed flag.
  void MarkSet();

 private:
  ShaderImpl* mOwner;
  bool mSet = true;
};

// Gives a value to a device scalar variable; one overload per type a pointer may hold.
inline QSResultEnum SetScalar(ShaderScalarVariableImpl& device, const math::Matrix4& value) {
  return device.SetMatrix(value);
}

// A variable that records a pointer to its value, read at replay: the value must outlive
// the frame.
template <class T>
class ShaderScalarPointer final : public ShaderVariable {
 public:
  ShaderScalarPointer(ShaderImpl* owner, std::unique_ptr<ShaderScalarVariableImpl> device)
      : ShaderVariable(owner), mDevice(std::move(device)) {}

  void Set(const T* value) {
    if (value == mValue) return;
    mValue = value;
    MarkSet();
  }
  const T* Get() const { return mValue; }

  QSResultEnum Record(base::Stream& stream) const override {
    return stream.Write(&mValue, sizeof mValue) == sizeof mValue ? QS_OK : QS_FAIL;
  }
  // A variable never given a value sets nothing.
  QSResultEnum Apply(base::Stream& stream) override {
    const T* value = nullptr;
    if (stream.Read(&value, sizeof value) != sizeof value) return QS_FAIL;
    return value ? SetScalar(*mDevice, *value) : QS_OK;
  }

 private:
  std::unique_ptr<ShaderScalarVariableImpl> mDevice;
  const T* mValue = nullptr;
};

class ShaderTextureVariable final : public ShaderVariable {
 public:
  ShaderTextureVariable(ShaderImpl* owner, std::unique_ptr<ShaderTextureVariableImpl> device)
      : ShaderVariable(owner), mDevice(std::move(device)) {}

  void Set(Texture* texture) {
    if (texture == mTexture) return;
    mTexture = texture;
    MarkSet();
  }
  Texture* Get() const { return mTexture; }

  QSResultEnum Record(base::Stream& stream) const override;
  QSResultEnum Apply(base::Stream& stream) override;
  void ForgetTexture(const Texture* texture) override {
    if (texture == mTexture) Set(nullptr);
  }

 private:
  std::unique_ptr<ShaderTextureVariableImpl> mDevice;
  Texture* mTexture = nullptr;
};

}  // namespace render

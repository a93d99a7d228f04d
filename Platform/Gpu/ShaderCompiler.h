#pragma once
// The shader compiler: checks a GLSL 330 text written for one stage, finds its entry point
// and its constants, and gives the code a device turns into a shader, any messages, and the
// constant table through which values reach the device's constant registers.
//
// A text opens with a comment naming it, then "#version 330". The entry point is a
// `void name()` function; the compiler supplies main. Vertex inputs are named after what
// they carry: POSITION, NORMAL, COLOR0, COLOR1, TEXCOORD0 to TEXCOORD7. Uniforms (float,
// vec2, vec3, vec4, mat4; sampler2D in pixel texts) take registers in declaration order:
// one per float or vector, four per matrix, one sampler register per sampler. A matrix is
// used as `row_vector * M`.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Gpu/Types.h"

namespace gpu {

class Device;

enum class ConstantType { Float, Vec2, Vec3, Vec4, Mat4, Sampler2D };

struct ConstantInfo {
  std::string name;
  ConstantType type = ConstantType::Vec4;
  std::uint32_t registerIndex = 0;
  std::uint32_t registerCount = 1;
};

// Vertex inputs by what they carry; the value is the attribute slot.
enum class VertexInput : std::uint32_t {
  Position,
  Normal,
  Color0,
  Color1,
  TexCoord0,  // TexCoord0 + n for set n
  Count = TexCoord0 + 8,
};
const char* VertexInputName(VertexInput input);

struct ShaderCode {
  ShaderStage stage = ShaderStage::Vertex;
  std::string name;  // from the opening comment; empty when there is none
  std::string glsl;  // the text with its main added
  std::vector<ConstantInfo> constants;
  std::uint32_t inputMask = 0;  // vertex: bit per VertexInput read
  std::string output;           // pixel: the colour output's name
};

struct ConstantHandle {
  std::uint32_t id = 0;  // 0: no constant
  explicit operator bool() const { return id != 0; }
  bool operator==(const ConstantHandle&) const = default;
};

enum class RegisterSet { Float4, Sampler };
enum class ConstantClass { Scalar, Vector, MatrixColumns, Object };

struct ConstantDesc {
  std::string name;
  RegisterSet registerSet = RegisterSet::Float4;
  std::uint32_t registerIndex = 0;
  std::uint32_t registerCount = 0;
  ConstantClass constantClass = ConstantClass::Vector;
  std::uint32_t rows = 0;
  std::uint32_t columns = 0;
};

class ConstantTable {
 public:
  ConstantTable(ShaderStage stage, std::vector<ConstantInfo> constants);

  ShaderStage Stage() const { return mStage; }
  std::uint32_t ConstantCount() const { return static_cast<std::uint32_t>(mConstants.size()); }
  // A name the text does not declare gives a null handle.
  ConstantHandle GetConstantByName(std::string_view name) const;
  ConstantHandle GetConstant(std::uint32_t index) const;
  Result GetConstantDesc(ConstantHandle handle, ConstantDesc& out) const;

  // Setting through a null handle does nothing and succeeds. A matrix comes as 16 floats,
  // row by row, for row vectors (translation in the last row).
  Result SetMatrix(Device& device, ConstantHandle handle, const float* rowMajor16) const;
  Result SetVector(Device& device, ConstantHandle handle, const float* xyzw) const;
  Result SetFloat(Device& device, ConstantHandle handle, float value) const;

 private:
  const ConstantInfo* Find(ConstantHandle handle) const;
  Result Write(Device& device, const ConstantInfo& info, const float* registers,
               std::uint32_t count) const;

  ShaderStage mStage;
  std::vector<ConstantInfo> mConstants;
};

struct CompiledShader {
  std::unique_ptr<ShaderCode> code;
  std::unique_ptr<ConstantTable> constants;
  std::string messages;  // "name(line): error: ..." lines; may hold warnings on success
};

// Profiles: "vs_1_1" and "vs_2_0" for vertex texts, "ps_2_0" for pixel texts. An unknown
// entry or profile, or a text that does not pass, fails with messages and no code.
Result CompileShader(std::string_view text, std::string_view entry, std::string_view profile,
                     CompiledShader& out);

}  // namespace gpu

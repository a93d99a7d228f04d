// The shader compiler and its constant tables, with registers read from the null device.

#include <cstring>
#include <vector>

#include "Platform/Gpu/Dxt.h"
#include "Platform/Gpu/NullDevice.h"
#include "tests/Platform/Gpu/GpuTestSupport.h"

namespace {

using gpu::CompiledShader;
using gpu::CompileShader;
using gpu::ConstantDesc;
using gpu::ConstantHandle;
using gpu::Result;
using gpu::ShaderStage;

// Compiles shader text into code plus a constant table that assigns registers per register set in
// declaration order, then checks those registers through a device's stage constants. The tests
// cover register assignment, vertex inputs and the added main, null and unknown handles, setters
// writing their stage's registers in column layout, and texts that fail with messages naming the
// text and line. A DXT decoder test compares the device decoder with a reference decode. This
// helper makes a default device from a function-local static factory that lives for the whole
// program.
std::unique_ptr<gpu::Device> NullDevice() {
  static gpu::NullFactory factory;
  gpu::PresentParameters params;
  std::unique_ptr<gpu::Device> device;
  factory.CreateDevice(0, nullptr, gpu::create::kHardwareVertexProcessing, params, device);
  return device;
}

// The first line's comment becomes the compiled shader's name. The samplers are declared among the
// float uniforms so that the two register sets can be checked apart.
const char* const kPixelText = R"(//gConstantsPixel
#version 330
uniform float scale;
uniform sampler2D first;
uniform mat4 colourMatrix;
uniform vec3 tint;
uniform sampler2D second;
in vec2 vUv;
out vec4 colour;
void pixel_shader() {
  colour = colourMatrix * texture(first, vUv) * scale + texture(second, vUv) + vec4(tint, 0.0);
}
)";

// Float registers skip the samplers. scale takes 0, colourMatrix takes 1 to 4, and tint takes 5,
// while first and second take samplers 0 and 1.
TEST(ShaderCompilerTest, RegistersFollowDeclarationOrderPerRegisterSet) {
  CompiledShader out;
  ASSERT_EQ(CompileShader(kPixelText, "pixel_shader", "ps_2_0", out), Result::Ok) << out.messages;
  EXPECT_EQ(out.code->name, "gConstantsPixel");
  EXPECT_EQ(out.code->stage, ShaderStage::Pixel);
  EXPECT_EQ(out.code->output, "colour");
  struct Row {
    const char* name;
    gpu::RegisterSet set;
    std::uint32_t index, count;
    gpu::ConstantClass constantClass;
  } rows[] = {
      {"scale", gpu::RegisterSet::Float4, 0, 1, gpu::ConstantClass::Scalar},
      {"first", gpu::RegisterSet::Sampler, 0, 1, gpu::ConstantClass::Object},
      {"colourMatrix", gpu::RegisterSet::Float4, 1, 4, gpu::ConstantClass::MatrixColumns},
      {"tint", gpu::RegisterSet::Float4, 5, 1, gpu::ConstantClass::Vector},
      {"second", gpu::RegisterSet::Sampler, 1, 1, gpu::ConstantClass::Object},
  };
  ASSERT_EQ(out.constants->ConstantCount(), 5u);
  for (std::uint32_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(rows[i].name);
    const ConstantHandle handle = out.constants->GetConstantByName(rows[i].name);
    ASSERT_TRUE(handle);
    // The handle found by name equals the one found by index, so constants are indexed in
    // declaration order.
    EXPECT_EQ(handle, out.constants->GetConstant(i));
    ConstantDesc desc;
    ASSERT_EQ(out.constants->GetConstantDesc(handle, desc), Result::Ok);
    EXPECT_EQ(desc.name, rows[i].name);
    EXPECT_EQ(desc.registerSet, rows[i].set);
    EXPECT_EQ(desc.registerIndex, rows[i].index);
    EXPECT_EQ(desc.registerCount, rows[i].count);
    EXPECT_EQ(desc.constantClass, rows[i].constantClass);
  }
}

TEST(ShaderCompilerTest, VertexTextReportsItsInputsAndGetsTheDevicesMain) {
  CompiledShader out;
  ASSERT_EQ(CompileShader(gputest::kTestVertexText, "vertex_shader", "vs_1_1", out), Result::Ok) << out.messages;
  EXPECT_EQ(out.code->name, "gTestVertexShader");
  // Each input the text uses sets bit 1 << its VertexInput value in the mask.
  const std::uint32_t inputs = 1u << static_cast<int>(gpu::VertexInput::Position) |
                               1u << static_cast<int>(gpu::VertexInput::Color0) |
                               1u << static_cast<int>(gpu::VertexInput::TexCoord0);
  EXPECT_EQ(out.code->inputMask, inputs);
  // The text stays as written in front, so GL's line numbers are the text's own.
  EXPECT_EQ(out.code->glsl.rfind(gputest::kTestVertexText, 0), 0u);
  EXPECT_NE(out.code->glsl.find("void main()"), std::string::npos);
  // A successful compile leaves no messages.
  EXPECT_TRUE(out.messages.empty());
}

TEST(ShaderCompilerTest, MissingConstantGivesANullHandleWhoseSettersDoNothing) {
  CompiledShader out;
  ASSERT_EQ(CompileShader(gputest::kTestVertexText, "vertex_shader", "vs_1_1", out), Result::Ok);
  auto device = NullDevice();
  ASSERT_NE(device, nullptr);
  // An absent name gives a handle that tests false, and asking for its description is refused.
  const ConstantHandle missing = out.constants->GetConstantByName("World");
  EXPECT_FALSE(missing);
  ConstantDesc desc;
  EXPECT_EQ(out.constants->GetConstantDesc(missing, desc), Result::InvalidCall);
  auto& null = static_cast<gpu::NullDevice&>(*device);
  null.ClearCalls();
  const float m[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // Setters given the null handle return Ok but record no device call and leave registers 0 to 7
  // at zero.
  EXPECT_EQ(out.constants->SetMatrix(*device, missing, m), Result::Ok);
  EXPECT_EQ(out.constants->SetVector(*device, missing, m), Result::Ok);
  EXPECT_EQ(out.constants->SetFloat(*device, missing, 2.0f), Result::Ok);
  EXPECT_TRUE(null.Calls().empty());
  const float zero[4] = {};
  for (std::uint32_t reg = 0; reg < 8; ++reg)
    EXPECT_EQ(std::memcmp(device->GetShaderConstant(ShaderStage::Vertex, reg), zero, sizeof zero), 0);
  // A handle that is not null but names no constant is refused.
  EXPECT_EQ(out.constants->SetMatrix(*device, ConstantHandle{99}, m), Result::InvalidCall);
}

// Row vectors: register i holds column i, so row_vector * M is a dot product per register
// and the translation in the last row reaches every register's w.
TEST(ShaderCompilerTest, SettersWriteTheirStagesRegistersInMatrixColumnLayout) {
  CompiledShader vertex, pixel;
  ASSERT_EQ(CompileShader(gputest::kTestVertexText, "vertex_shader", "vs_1_1", vertex), Result::Ok);
  ASSERT_EQ(CompileShader(kPixelText, "pixel_shader", "ps_2_0", pixel), Result::Ok);
  auto device = NullDevice();
  const float m[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  ASSERT_EQ(vertex.constants->SetMatrix(*device, vertex.constants->GetConstantByName("Proj"), m), Result::Ok);
  for (int column = 0; column < 4; ++column) {
    const float* reg = device->GetShaderConstant(ShaderStage::Vertex, column);
    // Register column holds column column of the row-major m. Register 1, for example, holds 2, 6,
    // 10 and 14.
    for (int row = 0; row < 4; ++row) EXPECT_EQ(reg[row], m[row * 4 + column]) << "register " << column;
  }
  const float v[4] = {0.5f, 0.25f, 0.125f, 1.0f};
  ASSERT_EQ(pixel.constants->SetVector(*device, pixel.constants->GetConstantByName("tint"), v), Result::Ok);
  ASSERT_EQ(pixel.constants->SetFloat(*device, pixel.constants->GetConstantByName("scale"), 3.0f), Result::Ok);
  // tint lands in pixel register 5 and scale in pixel register 0, as the register table above
  // assigns them.
  EXPECT_EQ(std::memcmp(device->GetShaderConstant(ShaderStage::Pixel, 5), v, sizeof v), 0);
  EXPECT_EQ(device->GetShaderConstant(ShaderStage::Pixel, 0)[0], 3.0f);
  EXPECT_EQ(device->GetShaderConstant(ShaderStage::Vertex, 5)[0], 0.0f) << "the pixel stage has its own registers";
  EXPECT_EQ(pixel.constants->SetFloat(*device, pixel.constants->GetConstantByName("first"), 1.0f), Result::InvalidCall)
      << "a sampler holds no values";
}

TEST(ShaderCompilerTest, TextsThatDoNotPassFailWithMessagesNamingTheTextAndLine) {
  const std::string vertexHead = "//gBad\n#version 330\n";
  struct Case {
    const char* name;
    std::string text;
    const char* entry;
    const char* profile;
    const char* message;  // part of the first message
  } cases[] = {
      {"unknown profile", vertexHead + "void vertex_shader() {}\n", "vertex_shader", "vs_5_0", "unknown profile"},
      {"unknown entry", vertexHead + "void vertex_shader() {}\n", "main_vs", "vs_1_1", "entry point 'main_vs' not found"},
      {"no version", "//gBad\nvoid vertex_shader() {}\n", "vertex_shader", "vs_1_1", "gBad(2): error: the text must open"},
      {"unbalanced braces", vertexHead + "void vertex_shader() {\n  if (true) {\n}\n", "vertex_shader", "vs_1_1", "gBad(3): error: '{' is never closed"},
      {"stray bracket", vertexHead + "void vertex_shader() { gl_Position = vec4(1)); }\n", "vertex_shader", "vs_1_1", "unmatched ')'"},
      {"unsupported uniform", vertexHead + "uniform mat3 m;\nvoid vertex_shader() {}\n", "vertex_shader", "vs_1_1", "gBad(3): error: a uniform"},
      {"uniform array", vertexHead + "uniform vec4 v[4];\nvoid vertex_shader() {}\n", "vertex_shader", "vs_1_1", "a uniform"},
      {"input without meaning", vertexHead + "in vec4 position;\nvoid vertex_shader() {}\n", "vertex_shader", "vs_1_1", "vertex input 'position'"},
      {"layout qualifier", vertexHead + "layout(location = 0) in vec4 POSITION;\nvoid vertex_shader() {}\n", "vertex_shader", "vs_1_1", "layout"},
      {"own main", vertexHead + "void main() {}\nvoid vertex_shader() {}\n", "vertex_shader", "vs_1_1", "'main' is added"},
      {"entry with parameters", vertexHead + "void vertex_shader(int a) {}\n", "vertex_shader", "vs_1_1", "must be 'void vertex_shader()'"},
      {"reserved name", vertexHead + "uniform vec2 gpu_PixelOffset;\nvoid vertex_shader() {}\n", "vertex_shader", "vs_1_1", "reserved"},
      {"unterminated comment", vertexHead + "/* open\nvoid vertex_shader() {}\n", "vertex_shader", "vs_1_1", "gBad(3): error: unterminated comment"},
      {"sampler in a vertex text", vertexHead + "uniform sampler2D s;\nvoid vertex_shader() {}\n", "vertex_shader", "vs_1_1", "too many samplers"},
      {"no colour output", vertexHead + "void pixel_shader() {}\n", "pixel_shader", "ps_2_0", "no colour output"},
      {"two colour outputs", vertexHead + "out vec4 a;\nout vec4 b;\nvoid pixel_shader() {}\n", "pixel_shader", "ps_2_0", "one colour output"},
      {"constants past the profile", vertexHead + "uniform mat4 a; uniform mat4 b; uniform mat4 c; uniform mat4 d;\n"
       "uniform mat4 e; uniform mat4 f; uniform mat4 g; uniform mat4 h; uniform vec4 i;\nout vec4 o;\nvoid pixel_shader() {}\n",
       "pixel_shader", "ps_2_0", "too many constants"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CompiledShader out;
    EXPECT_EQ(CompileShader(c.text, c.entry, c.profile, out), Result::Fail);
    EXPECT_EQ(out.code, nullptr);
    EXPECT_EQ(out.constants, nullptr);
    EXPECT_NE(out.messages.find(c.message), std::string::npos) << out.messages;
    EXPECT_EQ(out.messages.rfind("gBad", 0), 0u) << out.messages;
  }
}

// 16 x 8 pixels are 4 x 2 blocks, which makes 8 blocks of 8 bytes for DXT1 and 16 bytes otherwise.
TEST(DxtDecoderTest, DeviceDecoderAgreesWithTheReferenceWithinOneStep) {
  for (gpu::Format format : {gpu::Format::Dxt1, gpu::Format::Dxt3, gpu::Format::Dxt5}) {
    SCOPED_TRACE(gpu::FormatName(format));
    const std::size_t size = format == gpu::Format::Dxt1 ? 8 : 16;
    std::vector<std::uint8_t> blocks(size * 8);
    std::uint32_t seed = 12345;
    // A fixed seed fills the blocks with the same pseudo-random bytes each run, taking bits 16 to
    // 23 of each linear congruential step.
    for (auto& b : blocks) b = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
    // A DXT1 block in three-colour mode decodes index 3 to transparent black.
    if (format == gpu::Format::Dxt1) {
      // Little-endian endpoints 0x1000 and 0x2000 put the first colour below the second, which
      // selects three-colour mode. 0xFF sets all four indices of the block's first row to 3.
      blocks[0] = 0x00, blocks[1] = 0x10, blocks[2] = 0x00, blocks[3] = 0x20, blocks[4] = 0xFF;
    }
    std::vector<std::uint32_t> decoded(16 * 8);
    gpu::DecodeDxt(format, blocks.data(), 16, 8, decoded.data());
    const std::vector<std::uint32_t> reference = gputest::ReferenceDecode(format, blocks, 16, 8);
    for (std::size_t i = 0; i < decoded.size(); ++i)
      ASSERT_LE(gputest::ChannelDistance(decoded[i], reference[i]), 1) << "pixel " << i;
    if (format == gpu::Format::Dxt1) {
      EXPECT_EQ(decoded[0], 0u);
    }
  }
}

}  // namespace

/*
 * Checks shader resources on the recording renderer. A shader named fx/glow loads its two texts
 * from fx/glowVS.hlsl and fx/glowPS.hlsl, which the layered-image fixture puts in place. Loading
 * creates a shader pair on the renderer and unloading removes it. A missing text or a failed pair
 * creation leaves the shader unloaded. Pair variables are written to a stream only when they
 * changed, and are read back by index into device calls.
 */
#include <gtest/gtest.h>

#include "Core/Base/MemoryStream.h"
#include "Core/Render/Shaders/Shader.h"
#include "Core/Resource/ResourceManager.h"
#include "tests/Core/File/LayeredImageFixture.h"
#include "tests/support/RecordingRender.h"

namespace {

using render::Shader;
using render::ShaderTextured;
using resource::ResourceManager;

// Adds an initialised recording renderer to the layered-image fixture so that loaded shaders can
// create their pairs.
class ShaderTest : public test::LayeredImageTest {
 protected:
  void SetUp() override {
    LayeredImageTest::SetUp();
    ASSERT_EQ(render.Init(), QS_OK);
  }
  test::RecordingRender render;
};

TEST_F(ShaderTest, LoadsItsTextsByNameAndUnloadDropsThePair) {
  Put("fx/glowPS.hlsl", "//pixel\n");
  Put("fx/glowVS.hlsl", "//vertex\n");
  resource::ResourcePtr handle = ResourceManager::Get<ShaderTextured>(L"fx/glow");
  auto* shader = handle.As<ShaderTextured>();
  shader->SetRender(&render);
  ASSERT_EQ(shader->Load(), QS_OK);
  auto* impl = static_cast<test::RecordingShaderImpl*>(shader->GetImpl());
  ASSERT_NE(impl, nullptr);
  EXPECT_EQ(impl->vertexText, "//vertex\n");
  EXPECT_EQ(impl->pixelText, "//pixel\n");
  EXPECT_EQ(impl->GetVariableCount(), 2u);
  // The renderer's pair list already holds the built-in pairs, so the test counts relative to this
  // size.
  const std::size_t pairs = render.GetShaderImpls().size();

  ASSERT_EQ(shader->UnLoad(), QS_OK);
  EXPECT_EQ(shader->GetImpl(), nullptr);
  EXPECT_EQ(render.GetShaderImpls().size(), pairs - 1);
  // After unloading there is no pair, and setting a texture must simply do nothing.
  shader->SetTexture(nullptr);  // no pair: nothing to set, nothing to crash on
  ASSERT_EQ(shader->Load(), QS_OK);
  EXPECT_EQ(shader->GetImpl()->GetVariableCount(), 2u);
  // Reloading added a pair again, so releasing the last handle unloads and deletes the shader and
  // returns the list to pairs - 1.
  EXPECT_EQ(handle.Release(), QS_OK);  // unloads and deletes
  EXPECT_EQ(render.GetShaderImpls().size(), pairs - 1);
}

TEST_F(ShaderTest, MissingTextOrFailedPairLeavesItUnloaded) {
  Put("fx/halfVS.hlsl", "//vertex\n");
  resource::ResourcePtr half = ResourceManager::Get<Shader>(L"fx/half");
  half.As<Shader>()->SetRender(&render);
  // Only the VS text exists, so loading fails and the shader stays unloaded, with an error logged
  // under its name.
  EXPECT_EQ(half->Load(), QS_FAIL);
  EXPECT_FALSE(half->IsLoaded());
  EXPECT_TRUE(Logged("fx/half(0): shader texts missing or empty"));

  Put("fx/halfPS.hlsl", "//pixel\n");
  render.failing = {"CreateShader"};
  EXPECT_EQ(half->Load(), QS_FAIL);
  render.failing.clear();
  EXPECT_EQ(half->Load(), QS_OK);
  // A plain Shader gets one variable, while a ShaderTextured gets two.
  EXPECT_EQ(half.As<Shader>()->GetImpl()->GetVariableCount(), 1u);
}

// A variable the renderer reports as missing fails to add, leaves its pointer null and is not
// counted.
TEST_F(ShaderTest, VariablesRecordAndReplayByIndex) {
  test::RecordingShaderImpl impl(&render, "pair");
  render::ShaderScalarPointer<math::Matrix4>* projection = nullptr;
  render::ShaderTextureVariable* sampler = nullptr;
  ASSERT_EQ(impl.AddMatrixVariable("Proj", projection), QS_OK);
  ASSERT_EQ(impl.AddTextureVariable("TextureSampler", sampler), QS_OK);
  render.missingVariables = {"Other"};
  render::ShaderTextureVariable* missing = nullptr;
  EXPECT_EQ(impl.AddTextureVariable("Other", missing), QS_FAIL);
  EXPECT_EQ(missing, nullptr);
  EXPECT_EQ(impl.GetVariableCount(), 2u);

  auto texture = render.MakeTexture("T");
  math::Matrix4 matrix;
  projection->Set(&matrix);
  sampler->Set(texture.get());
  EXPECT_TRUE(impl.VariablesChanged());
  base::MemoryStream stream;
  ASSERT_EQ(impl.WriteVariables(stream), QS_OK);
  EXPECT_FALSE(impl.VariablesChanged());
  // Per this size, the stream holds one leading byte, then for each variable an index byte and a
  // native pointer; with 8-byte pointers that is 1 + 2 * 9 = 19 bytes.
  EXPECT_EQ(stream.GetSize(), 1u + 2 * (1 + sizeof(void*)));

  // Setting the same values changes nothing; unbinding or a device reset marks them all.
  projection->Set(&matrix);
  sampler->Set(texture.get());
  EXPECT_FALSE(impl.VariablesChanged());
  // Unbinding the pair, and a device reset, mark every variable as changed, so the next write
  // sends them all.
  impl.OnUnbind();
  EXPECT_TRUE(impl.VariablesChanged());
  ASSERT_EQ(impl.WriteVariables(stream), QS_OK);
  impl.OnDeviceReset();
  EXPECT_TRUE(impl.VariablesChanged());

  render.calls.clear();
  stream.Seek(0, base::SeekBegin);
  ASSERT_EQ(impl.ReadVariables(stream), QS_OK);
  EXPECT_EQ(render.calls, (std::vector<std::string>{"SetMatrix pair.Proj 1 1 0 0", "SetTexture pair.TextureSampler T"}));

  // An index the pair does not have, or a record cut short, fails.
  base::MemoryStream bad;
  // A count of 1 with index 2, while the pair only has indices 0 and 1.
  const std::uint8_t outside[] = {1, 2, 0, 0, 0, 0, 0, 0, 0, 0};
  bad.Write(outside, sizeof outside);
  bad.Seek(0, base::SeekBegin);
  EXPECT_EQ(impl.ReadVariables(bad), QS_FAIL);
  base::MemoryStream cut;
  // Index 1 followed by only 2 of the pointer's bytes, so the record is cut short.
  const std::uint8_t shortRecord[] = {1, 1, 0, 0};
  cut.Write(shortRecord, sizeof shortRecord);
  cut.Seek(0, base::SeekBegin);
  EXPECT_EQ(impl.ReadVariables(cut), QS_FAIL);
}

}  // namespace

#pragma once
// A recording renderer initialised for 800 x 600, a state block drawing SVertex2D
// vertices with 16-bit indices through the textured-multiply pair, and frame helpers.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Core/Base/SingletoneRegistry.h"
#include "Core/Render/BufferDoubleCache.h"
#include "Core/Render/Shaders/Shader.h"
#include "Core/Resource/ResourcePtr.h"
#include "tests/support/RecordingRender.h"

namespace test {

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(render.Init(), QS_OK);
    ASSERT_EQ(render.GetShaderTexturedMult(multHandle), QS_OK);
    ASSERT_EQ(render.GetShaderTexturedTint(tintHandle), QS_OK);
    mult = multHandle.As<render::ShaderTextured>();
    tint = tintHandle.As<render::ShaderTextured>();
    block.shader = mult->GetImpl();
    block.vertexBuffer = render::GetVertexCache<render::SVertex2D>(render)->GetPrimaryBuffer();
    block.indexBuffer = render.GetIndexCache16()->GetPrimaryBuffer();
    block.blend = render::BlendAlpha;
  }
  void TearDown() override { base::SingletoneRegistry::DestroyAll(); }

  // Records one frame around `draw`, replays it and returns the replay's result; the
  // device calls of that frame are in render.calls.
  QSResultEnum Frame(const std::function<void()>& draw) {
    render.calls.clear();
    EXPECT_EQ(render.RecordBeginScene(), QS_OK);
    draw();
    EXPECT_EQ(render.RecordEndScene(), QS_OK);
    EXPECT_EQ(render.RecordPresent(), QS_OK);
    return render.Replay();
  }

  // The calls whose name starts with `prefix`.
  std::vector<std::string> Calls(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& call : render.calls) {
      if (call.compare(0, prefix.size(), prefix) == 0) found.push_back(call);
    }
    return found;
  }

  RecordingRender render;
  resource::ResourcePtr multHandle;
  resource::ResourcePtr tintHandle;
  render::ShaderTextured* mult = nullptr;
  render::ShaderTextured* tint = nullptr;
  render::RenderState block;
};

}  // namespace test

#pragma once
// A hidden window with the game's renderer over the GL device, and its back buffer read back,
// for fixtures that derive from it: OpenGl in SetUp once the fake system exists, CloseGl in
// TearDown after everything that holds device objects went.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Core/Input/InputWin32.h"
#include "Core/Render/DX9/RenderDX9.h"
#include "tests/support/RecordingInputListener.h"
#include "tests/support/ScriptedWindow.h"

namespace test {

class GlRenderer {
 protected:
  ::testing::AssertionResult OpenGl(std::uint32_t width, std::uint32_t height) {
    mWidth = width;
    mHeight = height;
    if (window.Create({0, 0}, {static_cast<int>(width), static_cast<int>(height)}, true, L"Game",
                      {nullptr, false}) != QS_OK) {
      return ::testing::AssertionFailure() << "the window did not open";
    }
    mOpen = true;
    render = std::make_unique<render::RenderDX9>();
    render::RenderInitParam param;
    param.width = width;
    param.height = height;
    if (render->InitRender(&window, param) != QS_OK) return ::testing::AssertionFailure() << "no renderer";
    return ::testing::AssertionSuccess();
  }

  // The renderer, then the window.
  void CloseGl() {
    render.reset();
    if (mOpen) window.GetHandle()->Destroy();
    mOpen = false;
  }

  // The back buffer as A8R8G8B8 rows from the top.
  std::vector<std::uint32_t> ReadBack() {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(mWidth) * mHeight);
    gpu::Ref<gpu::Surface> back;
    EXPECT_EQ(render->GetDevice()->GetRenderTarget(0, back), gpu::Result::Ok);
    const std::int32_t w = static_cast<std::int32_t>(mWidth), h = static_cast<std::int32_t>(mHeight);
    EXPECT_EQ(render->GetDevice()->ReadSurface(back.Get(), {0, 0, w, h}, pixels.data()),
              gpu::Result::Ok);
    return pixels;
  }

  RecordingInputListener listener;
  input::InputWin32 input{&listener, nullptr};
  CountingWindow window{&input};
  std::unique_ptr<render::RenderDX9> render;

 private:
  std::uint32_t mWidth = 0;
  std::uint32_t mHeight = 0;
  bool mOpen = false;
};

}  // namespace test

#pragma once
// What the device tests share: a hidden SDL window with a GL 3.3 core context, a test
// shader pair (position × Proj, colour × texel), the vertex they draw, a reference S3TC
// decoder and small pixel helpers.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Gpu/Device.h"
#include "Platform/Gpu/ShaderCompiler.h"

namespace gputest {

// A vertex of the test pair: position x y z w, diffuse, one 2-float texture set.
struct Vertex {
  float x, y, z, w;
  std::uint32_t argb;
  float u, v;
};
inline constexpr std::uint32_t kVertexFvf =
    gpu::fvf::kXyzw | gpu::fvf::kDiffuse | gpu::fvf::TexCount(1) | gpu::fvf::TexCoordSize(0, 2);

extern const char* const kTestVertexText;
extern const char* const kTestPixelText;

// The pixel projection for a target: (x, y) in pixels, y down, as row vectors.
void PixelProjection(float width, float height, float out[16]);

// Creates the hidden window; the device is made by the test (or SetUp of GlFixture). Its
// framebuffer has alpha, depth and stencil unless `plain`.
class ScopedGlWindow {
 public:
  ScopedGlWindow(int width, int height, bool plain = false);
  ~ScopedGlWindow();
  ScopedGlWindow(const ScopedGlWindow&) = delete;
  ScopedGlWindow& operator=(const ScopedGlWindow&) = delete;
  SDL_Window* Get() const { return mWindow; }

 private:
  SDL_Window* mWindow = nullptr;
};

// Per channel largest difference of two A8R8G8B8 pixels.
int ChannelDistance(std::uint32_t a, std::uint32_t b);
std::string Hex(std::uint32_t argb);

// S3TC as its documents describe it, written apart from the device's own decoder.
std::vector<std::uint32_t> ReferenceDecode(gpu::Format format, const std::vector<std::uint8_t>& blocks,
                                           std::uint32_t width, std::uint32_t height);

// Saves A8R8G8B8 rows as an RGBA PNG, to look at a frame.
bool SavePng(const std::string& path, const std::vector<std::uint32_t>& pixels, std::uint32_t width,
             std::uint32_t height);

// The GL device factory, its devices told that the fullscreen window has the focus: offscreen
// windows never get it, and a fullscreen device without it counts as lost. With
// `resetsSucceed` a device reset is reported done as well.
std::unique_ptr<gpu::Factory> FocusedGlFactory(bool resetsSucceed = false);

// A device on a hidden window with the test pair compiled and bound.
class GlFixture : public ::testing::Test {
 protected:
  static constexpr std::uint32_t kWidth = 64;
  static constexpr std::uint32_t kHeight = 48;

  void SetUp() override;
  void TearDown() override;

  // The test pair, the vertex format, a dynamic vertex buffer, linear clamped sampling and
  // the pixel projection of the current target.
  void BindPipeline();
  void SetProjection(float width, float height);
  void SetMatrix(const float* rowMajor);
  // Writes the vertices into the dynamic buffer (discard) and draws them.
  gpu::Result Draw(gpu::PrimitiveType type, const std::vector<Vertex>& vertices,
                   std::uint32_t primitives);
  // A quad with the engine's −0.5 shift covering pixels [x, x + w) × [y, y + h).
  std::vector<Vertex> Quad(float x, float y, float w, float h, std::uint32_t argb = 0xFFFFFFFFu,
                           float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) const;
  gpu::Ref<gpu::Texture> MakeTexture(std::uint32_t width, std::uint32_t height,
                                     const std::vector<std::uint32_t>& pixels);
  gpu::Ref<gpu::Texture> MakeTarget(std::uint32_t width, std::uint32_t height);
  std::vector<std::uint32_t> Read(gpu::Surface* surface, const gpu::Rect& rect);
  std::vector<std::uint32_t> ReadBack(const gpu::Rect& rect);  // the back buffer
  // Where frames are saved to look at.
  std::string FramePath(const std::string& name) const;

  std::unique_ptr<ScopedGlWindow> mWindow;
  std::unique_ptr<gpu::Factory> mFactory;
  std::unique_ptr<gpu::Device> mDevice;
  gpu::CompiledShader mVertexCode;
  gpu::CompiledShader mPixelCode;
  gpu::Ref<gpu::VertexShader> mVertexShader;
  gpu::Ref<gpu::PixelShader> mPixelShader;
  gpu::Ref<gpu::VertexBuffer> mVertices;
  gpu::Ref<gpu::Texture> mWhite;
  std::vector<std::string> mLog;
};

}  // namespace gputest

// The GL device on a hidden window (SDL's offscreen driver): what it draws, read back.

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>

#include "Platform/Gpu/GlDevice.h"
#include "tests/Platform/Gpu/GpuTestSupport.h"

namespace {

using gpu::Format;
using gpu::PrimitiveType;
using gpu::Rect;
using gpu::Ref;
using gpu::RenderState;
using gpu::Result;
using gpu::SamplerState;
using gpu::Surface;
using gpu::Texture;
using gpu::TextureFilter;
using gputest::ChannelDistance;
using gputest::Hex;
using gputest::Vertex;

// Colours are packed as A8R8G8B8, with alpha in the top byte, so 0xFF in that byte is opaque. The
// tests use both values as clear colours and as expected pixels.
constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// Returns width × height opaque pixels whose red, green and blue are random. The fixed seed makes
// the same call give the same image on every run. The std::size_t cast makes the product wide
// before it is taken. For example, Pattern(8, 6, 7) gives 48 pixels with alpha 0xFF.
std::vector<std::uint32_t> Pattern(std::uint32_t width, std::uint32_t height, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint32_t> pixels(std::size_t{width} * height);
  for (auto& p : pixels) p = 0xFF000000u | (random() & 0xFFFFFFu);
  return pixels;
}

class GlDeviceTest : public gputest::GlFixture {
 protected:
  // Unchecked downcast for the calls only the GL back end has (Stats, HasS3tc, ForceCpuDxtUpload).
  // It relies on the fixture's device being a GlDevice.
  gpu::GlDevice& Gl() { return static_cast<gpu::GlDevice&>(*mDevice); }
  // Rects are left, top, right, bottom with the right and bottom edges excluded. {x, y, x + 1, y +
  // 1} is therefore exactly one pixel, and the read returns one value.
  std::uint32_t Pixel(Surface* surface, int x, int y) { return Read(surface, {x, y, x + 1, y + 1})[0]; }
  Ref<Surface> BackBuffer() {
    Ref<Surface> back;
    mDevice->GetBackBuffer(back);
    return back;
  }
  // Mip level 0 of a texture. The tests use it to render into textures made by MakeTarget.
  Ref<Surface> Level0(Texture& texture) {
    Ref<Surface> surface;
    texture.GetSurfaceLevel(0, surface);
    return surface;
  }
  // Reads every pixel of the surface and writes it as a PNG. A failed save is a non-fatal
  // expectation, so the test goes on.
  void SaveFrame(Surface* surface, const std::string& name) {
    const gpu::SurfaceDesc desc = surface->GetDesc();
    const Rect all{0, 0, static_cast<int>(desc.width), static_cast<int>(desc.height)};
    EXPECT_TRUE(gputest::SavePng(FramePath(name), Read(surface, all), desc.width, desc.height));
  }
  // The window's own pixels as A8R8G8B8 rows from the top, read behind the device's back.
  std::vector<std::uint32_t> WindowPixels() {
    // The read binding is saved and put back afterwards, so the device finds the framebuffer
    // binding it left.
    GLint bound = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &bound);
    // Framebuffer 0 is the window's default framebuffer.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    std::vector<std::uint32_t> rows(std::size_t{kWidth} * kHeight);
    // GL_BGRA with unsigned bytes, read into 32-bit words on a little-endian machine, gives
    // 0xAARRGGBB in each word, the same packing as the device. GL returns the bottom row first.
    glReadPixels(0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(bound));
    // The rows are flipped: row y of the result is GL row kHeight - 1 - y, so y = 0 takes GL's
    // last row.
    std::vector<std::uint32_t> top(rows.size());
    for (std::uint32_t y = 0; y < kHeight; ++y)
      std::copy_n(rows.begin() + (kHeight - 1 - y) * kWidth, kWidth, top.begin() + y * kWidth);
    return top;
  }
  // A back buffer of another size or format; the default-pool vertex buffer goes and comes
  // back around the reset.
  void ResetTo(std::uint32_t width, std::uint32_t height, Format format) {
    // Starting from the current parameters means only the size and format change.
    gpu::PresentParameters params = mDevice->GetPresentParameters();
    params.backBufferWidth = width;
    params.backBufferHeight = height;
    params.backBufferFormat = format;
    // The default-pool vertex buffer must be released before Reset. A later test shows Reset
    // returns InvalidCall while it is still held.
    mVertices = nullptr;
    ASSERT_EQ(mDevice->Reset(params), Result::Ok);
    // Recreated at 4096 vertices, dynamic and write-only. Later draws go through mVertices.
    ASSERT_EQ(mDevice->CreateVertexBuffer(4096 * sizeof(Vertex), gpu::usage::kDynamic | gpu::usage::kWriteOnly,
                                          gputest::kVertexFvf, gpu::Pool::Default, mVertices),
              Result::Ok);
  }
  // White over the top left quarter, red over the top right, green over the bottom half.
  void DrawQuarters(std::uint32_t width, std::uint32_t height) {
    // Sizes are in back-buffer pixels, so the quads are laid out in fractions of the target. For
    // an odd size the halves land on fractional coordinates. The black clear stays visible only
    // where no quad covers the target.
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    ASSERT_EQ(mDevice->Clear(gpu::clear::kTarget, kBlack, 1.0f, 0), Result::Ok);
    ASSERT_EQ(mDevice->BeginScene(), Result::Ok);
    BindPipeline();
    ASSERT_EQ(Draw(PrimitiveType::TriangleList, Quad(0, 0, w / 2, h / 2, kWhite), 2), Result::Ok);
    ASSERT_EQ(Draw(PrimitiveType::TriangleList, Quad(w / 2, 0, w / 2, h / 2, 0xFFFF0000u), 2), Result::Ok);
    ASSERT_EQ(Draw(PrimitiveType::TriangleList, Quad(0, h / 2, w, h / 2, 0xFF00FF00u), 2), Result::Ok);
    ASSERT_EQ(mDevice->EndScene(), Result::Ok);
  }
  // The engine's sampler settings: anisotropic when offered, linear mips, clamped.
  void EngineSampling() {
    // Anisotropic filtering is chosen only when the caps report it; both the minification and
    // magnification filters get the same value.
    const bool aniso = mDevice->GetCaps().anisotropicMinFilter;
    const auto filter = aniso ? TextureFilter::Anisotropic : TextureFilter::Linear;
    mDevice->SetSamplerState(0, SamplerState::MinFilter, filter);
    mDevice->SetSamplerState(0, SamplerState::MagFilter, filter);
  }
};

// An 8 × 6 random image is drawn 1:1 at (3, 2). A pixel-exact read under linear or anisotropic
// filtering holds only if every pixel samples its own texel centre. The case runs on the back
// buffer and on a 20 × 16 texture target.
TEST_F(GlDeviceTest, ImageDrawnWithTheHalfPixelShiftReadsBackExactlyOnBackBufferAndTarget) {
  const std::vector<std::uint32_t> image = Pattern(8, 6, 7);
  Ref<Texture> texture = MakeTexture(8, 6, image);
  Ref<Texture> target = MakeTarget(20, 16);
  Ref<Surface> back = BackBuffer();
  Ref<Surface> inTarget = Level0(*target);
  for (Surface* surface : {back.Get(), inTarget.Get()}) {
    SCOPED_TRACE(surface == back.Get() ? "back buffer" : "render target");
    // The target is set before the clear, so the clear and the draw both land on this surface.
    ASSERT_EQ(mDevice->SetRenderTarget(0, surface), Result::Ok);
    // The clear colour differs from every possible image pixel's role here, so the edge probes
    // below can tell "untouched" from "drawn".
    ASSERT_EQ(mDevice->Clear(gpu::clear::kTarget, 0xFF102030u, 1.0f, 0), Result::Ok);
    ASSERT_EQ(mDevice->BeginScene(), Result::Ok);
    BindPipeline();
    // Called after BindPipeline, so these filters are the ones in effect for the draw.
    EngineSampling();
    mDevice->SetTexture(0, texture.Get());
    ASSERT_EQ(Draw(PrimitiveType::TriangleList, Quad(3, 2, 8, 6), 2), Result::Ok);
    ASSERT_EQ(mDevice->EndScene(), Result::Ok);
    // {3, 2, 11, 8} is exactly the 8 × 6 quad. The read comes back in the same top-first order as
    // the image, so indices match one to one.
    const std::vector<std::uint32_t> drawn = Read(surface, {3, 2, 11, 8});
    // ASSERT stops at the first wrong pixel. i % 8 and i / 8 turn the index back into x and y for
    // the message.
    for (std::size_t i = 0; i < image.size(); ++i)
      ASSERT_EQ(Hex(drawn[i]), Hex(image[i])) << "pixel " << i % 8 << "," << i / 8 << " (row 0 is the top)";
    // Nothing spills over the edges.
    EXPECT_EQ(Hex(Pixel(surface, 2, 4)), Hex(0xFF102030u));
    // The four probes sit one pixel outside each edge of the quad: left at x 2, right at x 11 (the
    // first excluded column), above at y 1, and below at y 8.
    EXPECT_EQ(Hex(Pixel(surface, 11, 4)), Hex(0xFF102030u));
    EXPECT_EQ(Hex(Pixel(surface, 5, 1)), Hex(0xFF102030u));
    EXPECT_EQ(Hex(Pixel(surface, 5, 8)), Hex(0xFF102030u));
    SaveFrame(surface, surface == back.Get() ? "image_back_buffer" : "image_target");
  }
}

// Blending as the back end sets it up: separate alpha with ONE, ONE for every mode.
TEST_F(GlDeviceTest, BlendModesFollowTheirFactorsWithinOneStep) {
  // A texture target, so the blend result is read from an offscreen surface.
  Ref<Texture> target = MakeTarget(16, 12);
  Ref<Surface> surface = Level0(*target);
  ASSERT_EQ(mDevice->SetRenderTarget(0, surface.Get()), Result::Ok);
  // Destination alpha is 0x80, so the separate ONE, ONE alpha sum overflows for sources whose
  // alpha is 0x80 or more.
  const std::uint32_t destination = 0x80204060u;
  ASSERT_EQ(mDevice->Clear(gpu::clear::kTarget, destination, 1.0f, 0), Result::Ok);
  // The source alphas are 0x80, 0x40, 0xFF and 0x00: half, a quarter, full, and none.
  const std::uint32_t sources[4] = {0x80C08040u, 0x40FF0000u, 0xFF00FF80u, 0x00808080u};
  ASSERT_EQ(mDevice->BeginScene(), Result::Ok);
  BindPipeline();
  mDevice->SetRenderState(RenderState::SeparateAlphaBlendEnable, 1u);
  mDevice->SetRenderState(RenderState::SrcBlendAlpha, gpu::Blend::One);
  mDevice->SetRenderState(RenderState::DestBlendAlpha, gpu::Blend::One);
  // Three modes, one 4-pixel row each. Mode 0 has blending off, so the source replaces. Mode 1 is
  // SrcAlpha with InvSrcAlpha. Mode 2 is SrcAlpha with One, an additive blend. Each source takes a
  // 4-pixel column.
  for (int mode = 0; mode < 3; ++mode) {
    mDevice->SetRenderState(RenderState::AlphaBlendEnable, mode == 0 ? 0u : 1u);
    mDevice->SetRenderState(RenderState::SrcBlend, gpu::Blend::SrcAlpha);
    mDevice->SetRenderState(RenderState::DestBlend, mode == 1 ? gpu::Blend::InvSrcAlpha : gpu::Blend::One);
    for (int s = 0; s < 4; ++s)
      ASSERT_EQ(Draw(PrimitiveType::TriangleList, Quad(s * 4.0f, mode * 4.0f, 4, 4, sources[s]), 2), Result::Ok);
  }
  ASSERT_EQ(mDevice->EndScene(), Result::Ok);
  for (int mode = 0; mode < 3; ++mode) {
    for (int s = 0; s < 4; ++s) {
      const std::uint32_t src = sources[s];
      // The reference computes the same equations in double and rounds to the nearest step.
      const double a = static_cast<double>(src >> 24) / 255.0;
      std::uint32_t expected = 0;
      // Shifts 0, 8 and 16 are blue, green and red.
      for (int shift = 0; shift < 24; shift += 8) {
        const double cs = (src >> shift) & 255u, cd = (destination >> shift) & 255u;
        // Example for mode 1, source 0x80C08040, red: cs is 192, cd is 32, and a is 128/255 ≈
        // 0.502. That gives 192 × 0.502 + 32 × 0.498 ≈ 112.3, which rounds to 112. Mode 2 clamps
        // at 255 as fixed-point blending does.
        double c = mode == 0 ? cs : mode == 1 ? cs * a + cd * (1 - a) : std::min(255.0, cs * a + cd);
        expected |= static_cast<std::uint32_t>(c + 0.5) << shift;
      }
      // With blending off, alpha is the source's. Otherwise it is the ONE, ONE sum clamped: for
      // example 0x80 + 0x80 = 256 becomes 255.
      const std::uint32_t alpha = mode == 0 ? src >> 24 : std::min(255u, (src >> 24) + (destination >> 24));
      expected |= alpha << 24;
      // The probe sits one pixel in from the quad's top-left corner, away from its edges.
      const std::uint32_t got = Pixel(surface.Get(), s * 4 + 1, mode * 4 + 1);
      EXPECT_LE(ChannelDistance(got, expected), 1)
          << "mode " << mode << " source " << Hex(src) << ": " << Hex(got) << " vs " << Hex(expected);
    }
  }
  SaveFrame(surface.Get(), "blend");
}

// A 1 × 1 texture, so every texture coordinate reads the same texel.
TEST_F(GlDeviceTest, TestPairMultipliesColourByTexelAtTheMatrixPosition) {
  Ref<Texture> texel = MakeTexture(1, 1, {0xFF8040FFu});
  ASSERT_EQ(mDevice->Clear(gpu::clear::kTarget, kBlack, 1.0f, 0), Result::Ok);
  ASSERT_EQ(mDevice->BeginScene(), Result::Ok);
  BindPipeline();
  mDevice->SetTexture(0, texel.Get());
  // Translation by (10, 5) in the last row, then the pixel projection: row vectors.
  float projection[16];
  // The pixel projection is built first. The translation is then put in front of it, so a point is
  // moved by (10, 5) before it is projected.
  gputest::PixelProjection(kWidth, kHeight, projection);
  float moved[16];
  // Row-major with row vectors: the translation sits in the last row.
  const float translate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 5, 0, 1};
  // This is the plain 4 × 4 product moved = translate × projection.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      moved[r * 4 + c] = 0;
      for (int k = 0; k < 4; ++k) moved[r * 4 + c] += translate[r * 4 + k] * projection[k * 4 + c];
    }
  SetMatrix(moved);
  // A 4 × 4 quad at the origin covers pixels 10..13 by 5..8 once moved.
  ASSERT_EQ(Draw(PrimitiveType::TriangleList, Quad(0, 0, 4, 4, 0xFF808080u), 2), Result::Ok);
  ASSERT_EQ(mDevice->EndScene(), Result::Ok);
  Ref<Surface> back = BackBuffer();
  // Each channel is the vertex colour times the texel over 255, with integer division. Red is 128
  // × 128 / 255 = 64, green is 128 × 64 / 255 = 32, and blue is 128 × 255 / 255 = 128. The
  // tolerance of one allows for rounding instead of truncation.
  const std::uint32_t expected = 0xFF000000u | (0x80u * 0x80 / 255) << 16 | (0x80u * 0x40 / 255) << 8 | (0x80u * 0xFF / 255);
  EXPECT_LE(ChannelDistance(Pixel(back.Get(), 11, 6), expected), 1) << Hex(Pixel(back.Get(), 11, 6));
  // Pixel (1, 1) is where the quad would be without the translation. Pixel (14, 9) is the first
  // column and row past the moved quad.
  EXPECT_EQ(Pixel(back.Get(), 1, 1), kBlack);
  EXPECT_EQ(Pixel(back.Get(), 14, 9), kBlack);
}

// A compressed format, and whether the device decodes blocks itself (true) or hands them to the
// driver as S3TC (false).
struct DxtCase {
  Format format;
  bool cpu;
};

// gtest calls this to print the parameter in failure messages.
void PrintTo(const DxtCase& c, std::ostream* out) {
  *out << gpu::FormatName(c.format) << (c.cpu ? " decoded here" : " through S3TC");
}

class GlDxtTest : public GlDeviceTest, public ::testing::WithParamInterface<DxtCase> {};

// Random blocks, with the modes that differ set on purpose in the first blocks.
std::vector<std::uint8_t> Blocks(Format format, std::uint32_t count) {
  // DXT1 blocks are 8 bytes. DXT3 and DXT5 blocks are 16: 8 bytes of alpha, then the same 8-byte
  // colour part as DXT1.
  const std::size_t size = format == Format::Dxt1 ? 8 : 16;
  std::mt19937 random(11);
  std::vector<std::uint8_t> blocks(size * count);
  for (auto& b : blocks) b = static_cast<std::uint8_t>(random());
  // These point at the colour part of block 0 and block 1. Its first two bytes are endpoint
  // colour0 and its next two are colour1.
  std::uint8_t* colour0 = blocks.data() + (size - 8);
  std::uint8_t* colour1 = blocks.data() + size + (size - 8);
  // Block 0: colour0 > colour1; block 1: colour0 < colour1 (three colours in DXT1 only).
  colour0[0] = 0x00, colour0[1] = 0xF8, colour0[2] = 0x1F, colour0[3] = 0x00;
  colour1[0] = 0x1F, colour1[1] = 0x00, colour1[2] = 0xE0, colour1[3] = 0x07;
  // In DXT5 the first two bytes of a block are its two alpha endpoints, and their order picks the
  // mode. DXT3 keeps the random explicit alphas.
  if (format == Format::Dxt5) {
    blocks[0] = 200, blocks[1] = 20;         // eight alphas
    blocks[size] = 30, blocks[size + 1] = 220;  // six alphas, 0 and 255
  }
  return blocks;
}

TEST_P(GlDxtTest, BlocksReadBackWithinTwoStepsOfTheReferenceDecoder) {
  const DxtCase c = GetParam();
  // Only the driver path needs S3TC; the CPU path always runs.
  if (!c.cpu && !Gl().HasS3tc()) GTEST_SKIP() << "the driver has no S3TC";
  // Chooses the upload path for textures created after this call.
  Gl().ForceCpuDxtUpload(c.cpu);
  // 16 × 8 pixels is 4 × 2 blocks, and kW / 4 * kH / 4 evaluates to 8.
  constexpr std::uint32_t kW = 16, kH = 8;
  const std::vector<std::uint8_t> blocks = Blocks(c.format, kW / 4 * kH / 4);
  Ref<Texture> texture;
  ASSERT_EQ(mDevice->CreateTexture(kW, kH, 1, gpu::usage::kNone, c.format, gpu::Pool::Managed, texture), Result::Ok);
  gpu::LockedRect locked;
  ASSERT_EQ(texture->LockRect(0, locked, 0), Result::Ok);
  // The pitch of a compressed level is the bytes in one row of blocks: for example 64 / 2 = 32 for
  // DXT1 and 128 / 2 = 64 for the others. The single memcpy below depends on rows having no
  // padding.
  ASSERT_EQ(locked.pitch, static_cast<int>(blocks.size() / (kH / 4)));
  std::memcpy(locked.bits, blocks.data(), blocks.size());
  ASSERT_EQ(texture->UnlockRect(0), Result::Ok);

  Ref<Texture> target = MakeTarget(kW, kH);
  Ref<Surface> surface = Level0(*target);
  ASSERT_EQ(mDevice->SetRenderTarget(0, surface.Get()), Result::Ok);
  ASSERT_EQ(mDevice->BeginScene(), Result::Ok);
  BindPipeline();
  // Point filtering, so each pixel shows exactly one decoded texel.
  mDevice->SetSamplerState(0, SamplerState::MinFilter, TextureFilter::Point);
  mDevice->SetSamplerState(0, SamplerState::MagFilter, TextureFilter::Point);
  mDevice->SetTexture(0, texture.Get());
  // The quad covers the whole 16 × 8 target at 1:1.
  ASSERT_EQ(Draw(PrimitiveType::TriangleList, Quad(0, 0, kW, kH), 2), Result::Ok);
  ASSERT_EQ(mDevice->EndScene(), Result::Ok);
  const std::vector<std::uint32_t> drawn = Read(surface.Get(), {0, 0, kW, kH});
  const std::vector<std::uint32_t> expected = gputest::ReferenceDecode(c.format, blocks, kW, kH);
  // Two steps of tolerance allow for decoders that round interpolated endpoint colours
  // differently.
  for (std::size_t i = 0; i < drawn.size(); ++i)
    ASSERT_LE(ChannelDistance(drawn[i], expected[i]), 2)
        << "pixel " << i % kW << "," << i / kW << ": " << Hex(drawn[i]) << " vs " << Hex(expected[i]);
  SaveFrame(surface.Get(), std::string("dxt_") + gpu::FormatName(c.format) + (c.cpu ? "_cpu" : "_s3tc"));
}

// Six cases: each format through the driver and decoded on the CPU. The lambda names each instance
// by format and path.
INSTANTIATE_TEST_SUITE_P(
    Formats, GlDxtTest,
    ::testing::Values(DxtCase{Format::Dxt1, false}, DxtCase{Format::Dxt3, false}, DxtCase{Format::Dxt5, false},
                      DxtCase{Format::Dxt1, true}, DxtCase{Format::Dxt3, true}, DxtCase{Format::Dxt5, true}),
    [](const ::testing::TestParamInfo<DxtCase>& info) {
      return std::string(gpu::FormatName(info.param.format)) + (info.param.cpu ? "Cpu" : "S3tc");
    });

TEST_F(GlDeviceTest, ViewportAndScissorClipClearsAndDraws) {
  Ref<Surface> back = BackBuffer();
  constexpr std::uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;
  ASSERT_EQ(mDevice->Clear(gpu::clear::kTarget, kBlack, 1.0f, 0), Result::Ok);
  // The viewport spans pixels 8..23 across and 4..15 down.
  ASSERT_EQ(mDevice->SetViewport({8, 4, 16, 12, 0, 1}), Result::Ok);
  // A clear with no scissor is confined to the viewport.
  ASSERT_EQ(mDevice->Clear(gpu::clear::kTarget, kRed, 1.0f, 0), Result::Ok);
  // The first scissor {12, 0, 40, 10} meets the viewport in x 12..23, y 4..9, so only that part
  // turns green.
  mDevice->SetRenderState(RenderState::ScissorTestEnable, 1u);
  ASSERT_EQ(mDevice->SetScissorRect({12, 0, 40, 10}), Result::Ok);
  ASSERT_EQ(mDevice->Clear(gpu::clear::kTarget, kGreen, 1.0f, 0), Result::Ok);
  // The second scissor {4, 12, 20, 30} meets the viewport in x 8..19, y 12..15, which is where the
  // blue quad may show.
  ASSERT_EQ(mDevice->SetScissorRect({4, 12, 20, 30}), Result::Ok);
  ASSERT_EQ(mDevice->BeginScene(), Result::Ok);
  BindPipeline();  // the projection of the 16 × 12 viewport
  ASSERT_EQ(Draw(PrimitiveType::TriangleList, Quad(0, 0, 16, 12, kBlue), 2), Result::Ok);
  ASSERT_EQ(mDevice->EndScene(), Result::Ok);
  SaveFrame(back.Get(), "viewport_scissor");
  struct Probe {
    int x, y;
    std::uint32_t colour;
  } probes[] = {
      {7, 4, kBlack},  {8, 4, kRed},    {23, 4, kGreen}, {24, 4, kBlack}, {11, 9, kRed},
      {12, 9, kGreen}, {12, 10, kRed},  {19, 15, kBlue}, {23, 15, kRed}, {8, 12, kBlue},  {19, 12, kBlue},
      {20, 12, kRed},  {8, 11, kRed},   {8, 16, kBlack}, {30, 5, kBlack}, {12, 3, kBlack},
  };
  for (const Probe& p : probes)
    EXPECT_EQ(Hex(Pixel(back.Get(), p.x, p.y)), Hex(p.colour)) << "at " << p.x << "," << p.y;
}

TEST_F(GlDeviceTest, CullModesRemoveTheirWindingOnBackBufferAndInTarget) {
  Ref<Texture> target = MakeTarget(32, 16);
  Ref<Surface> inTarget = Level0(*target);
  Ref<Surface> back = BackBuffer();
  // Clockwise and counter-clockwise as seen on the target, y growing downwards.
  const std::vector<Vertex> clockwise = {{2, 2, 0, 1, kWhite, 0, 0}, {12, 2, 0, 1, kWhite, 0, 0}, {2, 12, 0, 1, kWhite, 0, 0}};
  const std::vector<Vertex> counter = {{20, 2, 0, 1, kWhite, 0, 0}, {20, 12, 0, 1, kWhite, 0, 0}, {30, 2, 0, 1, kWhite, 0, 0}};
  struct Case {
    gpu::Cull cull;
    bool clockwiseDrawn, counterDrawn;
  } cases[] = {{gpu::Cull::CounterClockwise, true, false}, {gpu::Cull::Clockwise, false, true}, {gpu::Cull::None, true, true}};
  // Both surfaces are tested, so the winding must read the same on the back buffer and in a
  // texture target.
  for (Surface* surface : {back.Get(), inTarget.Get()}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(surface == back.Get() ? "back buffer" : "target") + ", cull " +
                   std::to_string(static_cast<int>(c.cull)));
      ASSERT_EQ(mDevice->SetRenderTarget(0, surface), Result::Ok);
      ASSERT_EQ(mDevice->Clear(gpu::clear::kTarget, kBlack, 1.0f, 0), Result::Ok);
      ASSERT_EQ(mDevice->BeginScene(), Result::Ok);
      BindPipeline();
      mDevice->SetRenderState(RenderState::CullMode, c.cull);
      // Both triangles go into one draw of two primitives, so one cull state applies to both.
      std::vector<Vertex> both = clockwise;
      both.insert(both.end(), counter.begin(), counter.end());
      ASSERT_EQ(Draw(PrimitiveType::TriangleList, both, 2), Result::Ok);
      ASSERT_EQ(mDevice->EndScene(), Result::Ok);
      // Pixel (5, 5) is inside the clockwise triangle and (23, 5) is inside the other.
      EXPECT_EQ(Pixel(surface, 5, 5) == kWhite, c.clockwiseDrawn);
      EXPECT_EQ(Pixel(surface, 23, 5) == kWhite, c.counterDrawn);
    }
  }
}

// points are vertex positions in pixels. primitives is the count passed to the draw. lit pixels
// must read white and unlit pixels black.
struct PrimitiveCase {
  const char* name;
  PrimitiveType type;
  std::vector<std::pair<float, float>> points;
  std::uint32_t primitives;
  std::vector<std::pair<int, int>> lit;
  std::vector<std::pair<int, int>> unlit;
};

std::vector<PrimitiveCase> PrimitiveCases() {
  // Points and lines sit on whole pixels and light those pixels. Triangle corners sit on .5 so
  // that edges fall between pixel centres. For example, 19.5..29.5 covers columns 20..29, and the
  // unlit probes lie one column or row outside. The point at (60, 40) checks that a third, distant
  // point is drawn too.
  return {
      {"points", PrimitiveType::PointList, {{2, 2}, {5, 3}, {60, 40}}, 3, {{2, 2}, {5, 3}, {60, 40}}, {{3, 2}, {5, 4}}},
      {"line list", PrimitiveType::LineList, {{1, 5}, {9, 5}, {1, 8}, {9, 8}}, 2, {{2, 5}, {8, 5}, {5, 8}}, {{5, 6}, {5, 7}}},
      {"line strip", PrimitiveType::LineStrip, {{1, 20}, {9, 20}, {9, 28}}, 2, {{5, 20}, {9, 24}}, {{5, 24}, {5, 21}}},
      {"triangle list", PrimitiveType::TriangleList,
       {{19.5f, 1.5f}, {29.5f, 1.5f}, {29.5f, 9.5f}, {19.5f, 1.5f}, {29.5f, 9.5f}, {19.5f, 9.5f}}, 2,
       {{20, 2}, {29, 2}, {29, 9}, {20, 9}, {25, 5}}, {{19, 5}, {30, 5}, {25, 10}}},
      {"triangle strip", PrimitiveType::TriangleStrip, {{33.5f, 1.5f}, {43.5f, 1.5f}, {33.5f, 9.5f}, {43.5f, 9.5f}}, 2,
       {{34, 2}, {43, 9}, {38, 5}}, {{44, 5}, {38, 10}}},
      {"triangle fan", PrimitiveType::TriangleFan, {{47.5f, 1.5f}, {57.5f, 1.5f}, {57.5f, 9.5f}, {47.5f, 9.5f}}, 2,
       {{48, 2}, {57, 9}, {52, 5}}, {{58, 5}, {52, 10}}},
  };
}

// Every type drawn plainly and through 16- and 32-bit indices over vertices stored in
// reverse order, so that only the indices put them right.
TEST_F(GlDeviceTest, SixPrimitiveTypesDrawPlainAndIndexedWithBothIndexSizes) {
  Ref<Surface> back = BackBuffer();
  // Way 0 draws plainly; ways 1 and 2 draw through 16-bit and 32-bit indices.
  for (int way = 0; way < 3; ++way) {
    for (const PrimitiveCase& c : PrimitiveCases()) {
      SCOPED_TRACE(std::string(c.name) + (way == 0 ? ", plain" : way == 1 ? ", 16-bit" : ", 32-bit"));
      ASSERT_EQ(mDevice->Clear(gpu::clear::kTarget, kBlack, 1.0f, 0), Result::Ok);
      ASSERT_EQ(mDevice->BeginScene(), Result::Ok);
      BindPipeline();
      std::vector<Vertex> vertices;
      for (auto [x, y] : c.points) vertices.push_back({x, y, 0, 1, kWhite, 0, 0});
      const auto n = static_cast<std::uint32_t>(vertices.size());
      if (way == 0) {
        ASSERT_EQ(Draw(c.type, vertices, c.primitives), Result::Ok);
      } else {
        // The vertices are stored reversed in the dynamic buffer, replacing its contents with a
        // discard lock.
        std::vector<Vertex> reversed(vertices.rbegin(), vertices.rend());
        void* data = nullptr;
        ASSERT_EQ(mVertices->Lock(gpu::lock::kDiscard, &data), Result::Ok);
        std::memcpy(data, reversed.data(), n * sizeof(Vertex));
        ASSERT_EQ(mVertices->Unlock(), Result::Ok);
        const std::uint32_t size = way == 1 ? 2 : 4;
        Ref<gpu::IndexBuffer> indices;
        // The index buffer holds exactly n indices of 2 or 4 bytes.
        ASSERT_EQ(mDevice->CreateIndexBuffer(n * size, gpu::usage::kWriteOnly, way == 1 ? Format::Index16 : Format::Index32,
                                             gpu::Pool::Managed, indices),
                  Result::Ok);
        ASSERT_EQ(indices->Lock(0, &data), Result::Ok);
        for (std::uint32_t i = 0; i < n; ++i) {
          // Index i names stored vertex n - 1 - i, which holds original vertex i. With n = 4,
          // index 0 reads slot 3, where the first point was put.
          const std::uint32_t index = n - 1 - i;
          if (size == 2) static_cast<std::uint16_t*>(data)[i] = static_cast<std::uint16_t>(index);
          else static_cast<std::uint32_t*>(data)[i] = index;
        }
        ASSERT_EQ(indices->Unlock(), Result::Ok);
        ASSERT_EQ(mDevice->SetIndices(indices.Get()), Result::Ok);
        // Base vertex 0, vertex range 0..n - 1, starting at index 0.
        ASSERT_EQ(mDevice->DrawIndexedPrimitive(c.type, 0, 0, n, 0, c.primitives), Result::Ok);
        // The index buffer is unbound before its local Ref ends.
        mDevice->SetIndices(nullptr);
      }
      ASSERT_EQ(mDevice->EndScene(), Result::Ok);
      for (auto [x, y] : c.lit) EXPECT_EQ(Hex(Pixel(back.Get(), x, y)), Hex(kWhite)) << "at " << x << "," << y;
      for (auto [x, y] : c.unlit) EXPECT_EQ(Hex(Pixel(back.Get(), x, y)), Hex(kBlack)) << "at " << x << "," << y;
    }
  }
  SaveFrame(back.Get(), "primitives");
}

// The engine's Flush replays draws from caches that stay locked until the scene ends.
TEST_F(GlDeviceTest, DrawFromALockedBufferSeesEveryByteWrittenSoFar) {
  Ref<gpu::IndexBuffer> indices;
  // 64 bytes hold 32 16-bit indices, more than the six used.
  ASSERT_EQ(mDevice->CreateIndexBuffer(64, gpu::usage::kDynamic | gpu::usage::kWriteOnly, Format::Index16,
                                       gpu::Pool::Default, indices),
            Result::Ok);
  ASSERT_EQ(mDevice->Clear(gpu::clear::kTarget, kBlack, 1.0f, 0), Result::Ok);
  ASSERT_EQ(mDevice->BeginScene(), Result::Ok);
  BindPipeline();
  ASSERT_EQ(mDevice->SetIndices(indices.Get()), Result::Ok);
  void* vertexData = nullptr;
  void* indexData = nullptr;
  // Both buffers stay locked through all three draws and are unlocked only after them. Each draw
  // must see what was written into the mapped memory before it.
  ASSERT_EQ(mVertices->Lock(gpu::lock::kDiscard, &vertexData), Result::Ok);
  ASSERT_EQ(indices->Lock(gpu::lock::kDiscard, &indexData), Result::Ok);
  auto* v = static_cast<Vertex*>(vertexData);
  auto* i16 = static_cast<std::uint16_t*>(indexData);
  const std::uint32_t colours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
  for (std::uint32_t quad = 0; quad < 3; ++quad) {
    // Four of Quad's six vertices become the corners of a fan. Quads start at x 4, 14 and 24, each
    // 8 × 8.
    const std::vector<Vertex> q = Quad(4.0f + quad * 10, 4, 8, 8, colours[quad]);
    // Each quad gets its own four vertex slots, 0, 4 and 8, so no draw's vertices are overwritten
    // later.
    const std::uint32_t first = quad * 4;
    v[first] = q[0], v[first + 1] = q[1], v[first + 2] = q[2], v[first + 3] = q[5];
    if (quad < 2) {
      ASSERT_EQ(mDevice->DrawPrimitive(PrimitiveType::TriangleFan, first, 2), Result::Ok);
    } else {
      const std::uint16_t list[6] = {0, 1, 2, 0, 2, 3};
      // The third quad is drawn indexed: for example 8, 9, 10, 8, 10, 11. The minimum index is
      // first and the range is four vertices, as the call states.
      for (int k = 0; k < 6; ++k) i16[k] = static_cast<std::uint16_t>(first + list[k]);
      ASSERT_EQ(mDevice->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, first, 4, 0, 2), Result::Ok);
    }
  }
  ASSERT_EQ(indices->Unlock(), Result::Ok);
  ASSERT_EQ(mVertices->Unlock(), Result::Ok);
  ASSERT_EQ(mDevice->EndScene(), Result::Ok);
  Ref<Surface> back = BackBuffer();
  for (std::uint32_t quad = 0; quad < 3; ++quad)
    EXPECT_EQ(Hex(Pixel(back.Get(), 8 + static_cast<int>(quad) * 10, 8)), Hex(colours[quad])) << "quad " << quad;
}

TEST_F(GlDeviceTest, ResetToAnotherSizeKeepsManagedTexturesAndRestoresDefaults) {
  const std::vector<std::uint32_t> image = Pattern(4, 4, 3);
  Ref<Texture> texture = MakeTexture(4, 4, image);
  gpu::PresentParameters params = mDevice->GetPresentParameters();
  params.backBufferWidth = 40;
  params.backBufferHeight = 30;
  // The dynamic vertex buffer lives in the default pool.
  EXPECT_EQ(mDevice->Reset(params), Result::InvalidCall);
  EXPECT_EQ(mDevice->TestCooperativeLevel(), Result::DeviceNotReset);
  // A state set while the device waits for its reset must not survive the reset.
  mDevice->SetRenderState(RenderState::AlphaBlendEnable, 1u);
  mVertices = nullptr;
  ASSERT_EQ(mDevice->Reset(params), Result::Ok);
  EXPECT_EQ(mDevice->TestCooperativeLevel(), Result::Ok);
  // After the reset, alpha blending is off, no texture is bound, and the viewport is the new
  // back-buffer size.
  EXPECT_EQ(mDevice->GetRenderState(RenderState::AlphaBlendEnable), 0u);
  EXPECT_EQ(mDevice->GetTexture(0), nullptr);
  EXPECT_EQ(mDevice->GetViewport().width, 40u);
  EXPECT_EQ(mDevice->GetViewport().height, 30u);
  Ref<Surface> back = BackBuffer();
  EXPECT_EQ(back->GetDesc().width, 40u);
  EXPECT_EQ(back->GetDesc().height, 30u);

  // The draws need a vertex buffer, so the default-pool buffer is made again.
  ASSERT_EQ(mDevice->CreateVertexBuffer(4096 * sizeof(Vertex), gpu::usage::kDynamic | gpu::usage::kWriteOnly,
                                        gputest::kVertexFvf, gpu::Pool::Default, mVertices),
            Result::Ok);
  ASSERT_EQ(mDevice->Clear(gpu::clear::kTarget, kBlack, 1.0f, 0), Result::Ok);
  ASSERT_EQ(mDevice->BeginScene(), Result::Ok);
  BindPipeline();
  mDevice->SetTexture(0, texture.Get());
  // The managed texture, created before the resets, is drawn into the bottom-right 4 × 4 corner of
  // 40 × 30. Its pixels must still be exact.
  ASSERT_EQ(Draw(PrimitiveType::TriangleList, Quad(35, 25, 4, 4), 2), Result::Ok);
  ASSERT_EQ(mDevice->EndScene(), Result::Ok);
  const std::vector<std::uint32_t> drawn = Read(back.Get(), {35, 25, 39, 29});
  for (std::size_t i = 0; i < image.size(); ++i) EXPECT_EQ(Hex(drawn[i]), Hex(image[i])) << "pixel " << i;
  // The back-buffer reference is dropped before Present.
  back = nullptr;
  // Shown scaled onto the 64 × 48 window.
  EXPECT_EQ(mDevice->Present(), Result::Ok);
}

// A back buffer of the window's size is the window's own framebuffer: no copy at present,
// and the window shows it right way up. Another size is drawn offscreen and scaled.
TEST_F(GlDeviceTest, BackBufferOfTheWindowsSizeIsShownAsDrawnAndAnotherSizeScaled) {
  struct Case {
    std::uint32_t width, height;
    Format format;
    // The expected rise in presentBlits at one Present: 0 when the back buffer matches the window,
    // 1 when it has to be scaled.
    std::uint64_t blits;
  } cases[] = {{kWidth, kHeight, Format::A8R8G8B8, 0},
               {kWidth, kHeight, Format::X8R8G8B8, 0},
               {kWidth / 2, kHeight / 2, Format::A8R8G8B8, 1},
               {kWidth * 2, kHeight, Format::X8R8G8B8, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + gpu::FormatName(c.format));
    ResetTo(c.width, c.height, c.format);
    DrawQuarters(c.width, c.height);
    Ref<Surface> back = BackBuffer();
    // Probes one pixel in from three corners, which hold white, red and green whatever the size.
    EXPECT_EQ(Hex(Pixel(back.Get(), 1, 1)), Hex(kWhite));
    EXPECT_EQ(Hex(Pixel(back.Get(), static_cast<int>(c.width) - 2, 1)), Hex(0xFFFF0000u));
    EXPECT_EQ(Hex(Pixel(back.Get(), 1, static_cast<int>(c.height) - 2)), Hex(0xFF00FF00u));
    back = nullptr;
    // The count is taken just before Present, so the difference is that Present's alone.
    const std::uint64_t blits = Gl().Stats().presentBlits;
    ASSERT_EQ(mDevice->Present(), Result::Ok);
    EXPECT_EQ(Gl().Stats().presentBlits - blits, c.blits);
    const std::vector<std::uint32_t> window = WindowPixels();
    auto at = [&](std::uint32_t x, std::uint32_t y) { return Hex(window[y * kWidth + x]); };
    // Window probes are 8 pixels from the sides and 6 from the top and bottom. Since the quarters
    // are fractions of the size, the colours match whether the frame was copied straight or
    // scaled. For example, a 32 × 24 back buffer is doubled.
    EXPECT_EQ(at(8, 6), Hex(kWhite));
    EXPECT_EQ(at(kWidth - 8, 6), Hex(0xFFFF0000u));
    EXPECT_EQ(at(8, kHeight - 6), Hex(0xFF00FF00u));
    EXPECT_EQ(at(kWidth - 8, kHeight - 6), Hex(0xFF00FF00u));
  }
}

// A back buffer without alpha reads as opaque, whatever the window's framebuffer keeps.
TEST_F(GlDeviceTest, BackBufferWithoutAlphaReadsOpaqueAfterATranslucentClearAndBlend) {
  ResetTo(kWidth, kHeight, Format::X8R8G8B8);
  // The clear colour's alpha is 0x40 and the blended quad's is 0x80, yet every pixel read back
  // must have alpha 0xFF.
  ASSERT_EQ(mDevice->Clear(gpu::clear::kTarget, 0x40102030u, 1.0f, 0), Result::Ok);
  ASSERT_EQ(mDevice->BeginScene(), Result::Ok);
  BindPipeline();
  mDevice->SetRenderState(RenderState::AlphaBlendEnable, 1u);
  mDevice->SetRenderState(RenderState::SrcBlend, gpu::Blend::SrcAlpha);
  mDevice->SetRenderState(RenderState::DestBlend, gpu::Blend::InvSrcAlpha);
  ASSERT_EQ(Draw(PrimitiveType::TriangleList, Quad(4, 4, 8, 8, 0x80FFFFFFu), 2), Result::Ok);
  ASSERT_EQ(mDevice->EndScene(), Result::Ok);
  const std::vector<std::uint32_t> drawn = ReadBack({0, 0, 16, 16});
  for (std::uint32_t pixel : drawn) ASSERT_EQ(pixel >> 24, 0xFFu) << Hex(pixel);
  // Pixel (0, 0) is outside the quad, which covers 4..11, so it keeps the clear colour with its
  // alpha made opaque.
  EXPECT_EQ(Hex(drawn[0]), Hex(0xFF102030u));
}

// The window's drawable size decides between frames: resized away from the back buffer's
// size, the next frames are scaled; back at it, they go straight to the window again.
TEST_F(GlDeviceTest, WindowResizedBetweenFramesSwitchesBetweenScaledAndStraight) {
  struct Step {
    int windowWidth, windowHeight;
    std::uint64_t blits;  // at the present after drawing
  } steps[] = {{static_cast<int>(kWidth), static_cast<int>(kHeight), 0},
               {static_cast<int>(kWidth) + 16, static_cast<int>(kHeight) + 12, 0},  // the frame began straight
               {static_cast<int>(kWidth) + 16, static_cast<int>(kHeight) + 12, 1},
               {static_cast<int>(kWidth), static_cast<int>(kHeight), 1},  // the frame began scaled
               {static_cast<int>(kWidth), static_cast<int>(kHeight), 0}};
  for (const Step& step : steps) {
    SCOPED_TRACE(std::to_string(step.windowWidth) + "x" + std::to_string(step.windowHeight));
    // Only the window changes; the back buffer stays kWidth × kHeight in every step.
    SDL_SetWindowSize(mWindow->Get(), step.windowWidth, step.windowHeight);
    DrawQuarters(kWidth, kHeight);
    Ref<Surface> back = BackBuffer();
    EXPECT_EQ(Hex(Pixel(back.Get(), 1, 1)), Hex(kWhite));
    EXPECT_EQ(Hex(Pixel(back.Get(), kWidth - 2, 1)), Hex(0xFFFF0000u));
    EXPECT_EQ(Hex(Pixel(back.Get(), 1, kHeight - 2)), Hex(0xFF00FF00u));
    back = nullptr;
    const std::uint64_t blits = Gl().Stats().presentBlits;
    ASSERT_EQ(mDevice->Present(), Result::Ok);
    EXPECT_EQ(Gl().Stats().presentBlits - blits, step.blits);
  }
}

// Unlock sends only the bytes written; what a buffer held past them stays unless discarded.
TEST_F(GlDeviceTest, UnlockSendsTheBytesWrittenAndAPlainLockKeepsTheRest) {
  Ref<gpu::VertexBuffer> managed;
  // Room for exactly 12 vertices, which is two quads.
  ASSERT_EQ(mDevice->CreateVertexBuffer(12 * sizeof(Vertex), gpu::usage::kWriteOnly, gputest::kVertexFvf,
                                        gpu::Pool::Managed, managed),
            Result::Ok);
  constexpr std::uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;
  // Locks with the given flags and copies each quad at a 6-vertex stride. It then checks that
  // Unlock sent exactly the declared byte count.
  auto write = [&](std::uint32_t flags, const std::vector<std::vector<Vertex>>& quads, std::uint32_t written) {
    void* data = nullptr;
    ASSERT_EQ(managed->Lock(flags, &data), Result::Ok);
    for (std::size_t q = 0; q < quads.size(); ++q)
      std::memcpy(static_cast<Vertex*>(data) + q * 6, quads[q].data(), 6 * sizeof(Vertex));
    // The count is taken just before Unlock, so only that Unlock's upload is measured.
    const std::uint64_t bytes = Gl().Stats().bufferBytes;
    ASSERT_EQ(managed->Unlock(written), Result::Ok);
    EXPECT_EQ(Gl().Stats().bufferBytes - bytes, written);
  };
  auto drawBoth = [&]() {
    ASSERT_EQ(mDevice->Clear(gpu::clear::kTarget, kBlack, 1.0f, 0), Result::Ok);
    ASSERT_EQ(mDevice->BeginScene(), Result::Ok);
    BindPipeline();
    ASSERT_EQ(mDevice->SetStreamSource(0, managed.Get(), 0, sizeof(Vertex)), Result::Ok);
    // Four triangles: both quads in the buffer.
    ASSERT_EQ(mDevice->DrawPrimitive(PrimitiveType::TriangleList, 0, 4), Result::Ok);
    ASSERT_EQ(mDevice->EndScene(), Result::Ok);
  };
  write(0, {Quad(2, 2, 8, 8, kRed), Quad(20, 2, 8, 8, kGreen)}, 12 * sizeof(Vertex));
  drawBoth();
  EXPECT_EQ(Hex(Pixel(BackBuffer().Get(), 5, 5)), Hex(kRed));
  EXPECT_EQ(Hex(Pixel(BackBuffer().Get(), 24, 5)), Hex(kGreen));
  // The first quad written again, and said so: the second stays.
  write(0, {Quad(2, 2, 8, 8, kBlue)}, 6 * sizeof(Vertex));
  drawBoth();
  EXPECT_EQ(Hex(Pixel(BackBuffer().Get(), 5, 5)), Hex(kBlue));
  EXPECT_EQ(Hex(Pixel(BackBuffer().Get(), 24, 5)), Hex(kGreen));
  // Written past the end is refused, and the buffer stays locked for a right Unlock.
  void* data = nullptr;
  ASSERT_EQ(managed->Lock(0, &data), Result::Ok);
  // 12 vertices plus one byte is past the buffer's end.
  EXPECT_EQ(managed->Unlock(12 * sizeof(Vertex) + 1), Result::InvalidCall);
  EXPECT_TRUE(managed->IsLocked());
  // Unlock(0) ends the lock and declares nothing written.
  EXPECT_EQ(managed->Unlock(0), Result::Ok);

  // Discarded: the bytes written, drawn.
  void* dynamic = nullptr;
  ASSERT_EQ(mVertices->Lock(gpu::lock::kDiscard, &dynamic), Result::Ok);
  const std::vector<Vertex> quad = Quad(40, 20, 8, 8, kGreen);
  std::memcpy(dynamic, quad.data(), quad.size() * sizeof(Vertex));
  const std::uint64_t bytes = Gl().Stats().bufferBytes;
  ASSERT_EQ(mVertices->Unlock(6 * sizeof(Vertex)), Result::Ok);
  // A discard lock also uploads only the declared 6 vertices, not the 4096-vertex buffer.
  EXPECT_EQ(Gl().Stats().bufferBytes - bytes, 6 * sizeof(Vertex));
  ASSERT_EQ(mDevice->Clear(gpu::clear::kTarget, kBlack, 1.0f, 0), Result::Ok);
  ASSERT_EQ(mDevice->BeginScene(), Result::Ok);
  BindPipeline();
  ASSERT_EQ(mDevice->DrawPrimitive(PrimitiveType::TriangleList, 0, 2), Result::Ok);
  ASSERT_EQ(mDevice->EndScene(), Result::Ok);
  // Pixel (44, 24) is inside the quad at 40..47, 20..27.
  EXPECT_EQ(Hex(Pixel(BackBuffer().Get(), 44, 24)), Hex(kGreen));
}

// GL errors of the frame's calls: found by the call itself where each call is checked (debug
// builds, tests), else by the frame's Present. Set up here behind the device's back.
TEST_F(GlDeviceTest, GlErrorsAreFoundByTheCallOrByThePresentOfTheFrame) {
  const char* kVariable = "TD_GL_CHECK_EACH_CALL";
  const char* before = std::getenv(kVariable);
  // The value is copied, since a later setenv may change the storage getenv pointed into.
  const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
  struct Case {
    bool eachCall;
    Result clear, present;
    const char* logged;
  } cases[] = {{true, Result::DriverInternalError, Result::Ok, "GL error 0x0500 in Clear"},
#ifdef NDEBUG
               {false, Result::Ok, Result::DriverInternalError, "GL error 0x0500 in the frame"}
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.eachCall ? "each call" : "each frame");
    // The variable is set before the device is created, and a new window and device are made in
    // each case.
    if (c.eachCall) setenv(kVariable, "1", 1);
    else unsetenv(kVariable);
    gputest::ScopedGlWindow window(32, 32);
    gpu::PresentParameters params;
    std::unique_ptr<gpu::Device> device;
    ASSERT_EQ(mFactory->CreateDevice(0, window.Get(), gpu::create::kHardwareVertexProcessing, params, device),
              Result::Ok);
    // A first Clear must pass, so the error found next comes only from the call made behind the
    // device's back.
    ASSERT_EQ(device->Clear(gpu::clear::kTarget, kBlack, 1.0f, 0), Result::Ok);
    // The log is emptied so that only the line about the injected error is counted.
    mLog.clear();
    glEnable(0x1234);  // no such capability: GL_INVALID_ENUM
    EXPECT_EQ(device->Clear(gpu::clear::kTarget, kBlack, 1.0f, 0), c.clear);
    EXPECT_EQ(device->Present(), c.present);
    // A second Present returning Ok shows that the error was consumed rather than reported again.
    EXPECT_EQ(device->Present(), Result::Ok) << "the error was taken";
    ASSERT_EQ(mLog.size(), 1u);
    EXPECT_EQ(mLog[0], c.logged);
  }
  // The caller's value of the variable is restored, or the variable is removed if it had none.
  if (saved) setenv(kVariable, saved->c_str(), 1);
  else unsetenv(kVariable);
}

// A window without depth, stencil or alpha holds a back buffer that needs none of them. GL
// answers a size query for a buffer the window lacks with an error, which must not read as a
// window the device cannot tell about (drawn offscreen and copied at every present).
TEST_F(GlDeviceTest, AWindowWithoutDepthHoldsABackBufferThatNeedsNone) {
  gputest::ScopedGlWindow window(32, 32, true);
  gpu::PresentParameters params;
  // The format has no alpha, and the present interval is Immediate.
  params.backBufferFormat = Format::X8R8G8B8;
  params.presentationInterval = gpu::PresentInterval::Immediate;
  std::unique_ptr<gpu::Device> device;
  ASSERT_EQ(mFactory->CreateDevice(0, window.Get(), gpu::create::kHardwareVertexProcessing, params, device),
            Result::Ok);
  auto& gl = static_cast<gpu::GlDevice&>(*device);
  const std::uint64_t blits = gl.Stats().presentBlits;
  ASSERT_EQ(device->Clear(gpu::clear::kTarget, 0xFF2040C0u, 1.0f, 0), Result::Ok);
  ASSERT_EQ(device->Present(), Result::Ok);
  // No blit means the back buffer is the window's framebuffer itself.
  EXPECT_EQ(gl.Stats().presentBlits - blits, 0u);
  std::uint32_t pixel = 0;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // The whole window was cleared, so any pixel serves; GL's bottom-left origin does not matter
  // here.
  glReadPixels(3, 3, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &pixel);
  // Alpha is forced, so the check ignores whatever a window without alpha reads back.
  EXPECT_EQ(Hex(pixel | 0xFF000000u), Hex(0xFF2040C0u));
  // gtest evaluates mLog.front() only when the expectation fails, so it never runs on an empty
  // log.
  EXPECT_TRUE(mLog.empty()) << mLog.front();
}

TEST_F(GlDeviceTest, RepeatedStateMakesNoGlCallAndConstantsUploadOnlyWhenChanged) {
  Ref<Texture> other = MakeTexture(1, 1, {0xFF808080u});
  ASSERT_EQ(mDevice->BeginScene(), Result::Ok);
  BindPipeline();
  mDevice->SetRenderState(RenderState::AlphaBlendEnable, 1u);
  mDevice->SetRenderState(RenderState::SrcBlend, gpu::Blend::SrcAlpha);
  mDevice->SetRenderState(RenderState::DestBlend, gpu::Blend::InvSrcAlpha);
  // The first draw sends the state to GL; the snapshot is taken after it.
  ASSERT_EQ(Draw(PrimitiveType::TriangleList, Quad(0, 0, 4, 4), 2), Result::Ok);
  const gpu::GlStats before = Gl().Stats();

  // The same values are set again, and blending is turned off and on again between draws. The net
  // state is unchanged, so the next draw must make no GL state call and no uniform upload.
  BindPipeline();  // every value as it is
  mDevice->SetRenderState(RenderState::AlphaBlendEnable, 0u);  // changed and changed back
  mDevice->SetRenderState(RenderState::AlphaBlendEnable, 1u);
  mDevice->SetRenderState(RenderState::SrcBlend, gpu::Blend::SrcAlpha);
  // This draws the vertices the previous Draw left in the buffer.
  ASSERT_EQ(mDevice->DrawPrimitive(PrimitiveType::TriangleList, 0, 2), Result::Ok);
  EXPECT_EQ(Gl().Stats().stateCalls, before.stateCalls);
  EXPECT_EQ(Gl().Stats().uniformUploads, before.uniformUploads);
  EXPECT_EQ(Gl().Stats().draws, before.draws + 1);

  // A new projection changes only the constants: one upload and no state call.
  SetProjection(32, 32);
  ASSERT_EQ(mDevice->DrawPrimitive(PrimitiveType::TriangleList, 0, 2), Result::Ok);
  EXPECT_EQ(Gl().Stats().uniformUploads, before.uniformUploads + 1);
  EXPECT_EQ(Gl().Stats().stateCalls, before.stateCalls);

  // Binding another texture is a real change, so it must cost a state call.
  mDevice->SetTexture(0, other.Get());
  ASSERT_EQ(mDevice->DrawPrimitive(PrimitiveType::TriangleList, 0, 2), Result::Ok);
  EXPECT_GT(Gl().Stats().stateCalls, before.stateCalls);
  ASSERT_EQ(mDevice->EndScene(), Result::Ok);
}

// What GL leaves undefined never reaches it.
TEST_F(GlDeviceTest, DrawsOutsideTheirBuffersOrRangeAreRefusedBeforeGl) {
  Ref<gpu::IndexBuffer> indices;
  // 12 bytes hold 6 indices, and the last one is 9.
  ASSERT_EQ(mDevice->CreateIndexBuffer(12, gpu::usage::kWriteOnly, Format::Index16, gpu::Pool::Managed, indices), Result::Ok);
  void* data = nullptr;
  ASSERT_EQ(indices->Lock(0, &data), Result::Ok);
  const std::uint16_t list[6] = {0, 1, 2, 0, 2, 9};
  std::memcpy(data, list, sizeof list);
  ASSERT_EQ(indices->Unlock(), Result::Ok);
  ASSERT_EQ(mDevice->BeginScene(), Result::Ok);
  BindPipeline();
  mDevice->SetIndices(indices.Get());
  const std::uint64_t draws = Gl().Stats().draws;
  // Starting at vertex 4095, one triangle needs vertices 4095..4097, past the end of a 4096-vertex
  // buffer such as ResetTo makes.
  EXPECT_EQ(mDevice->DrawPrimitive(PrimitiveType::TriangleList, 4095, 1), Result::InvalidCall);
  // Index 9 lies outside the declared range 0..3.
  EXPECT_EQ(mDevice->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 0, 2), Result::InvalidCall);
  // Starting at index 1, two triangles need indices 1..6, but only 0..5 exist.
  EXPECT_EQ(mDevice->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 1, 2), Result::InvalidCall);
  // 5000 vertices are declared, more than the vertex buffer holds.
  EXPECT_EQ(mDevice->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 5000, 0, 1), Result::InvalidCall);
  // The first triangle, indices 0, 1 and 2, is within every bound, so only this call reaches GL.
  EXPECT_EQ(mDevice->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 3, 0, 1), Result::Ok);
  EXPECT_EQ(Gl().Stats().draws, draws + 1);
  ASSERT_EQ(mDevice->EndScene(), Result::Ok);
}

TEST_F(GlDeviceTest, SurfacesWrittenAndReadAsRowsTopFirst) {
  Ref<Texture> target = MakeTarget(8, 8);
  Ref<Surface> inTarget = Level0(*target);
  Ref<Surface> back = BackBuffer();
  const std::vector<std::uint32_t> rows = Pattern(5, 3, 5);
  for (Surface* surface : {back.Get(), inTarget.Get()}) {
    // {2, 4, 7, 7} is 5 × 3, the size of the pattern. What is written must read back unchanged in
    // the same top-first row order.
    ASSERT_EQ(mDevice->WriteSurface(surface, {2, 4, 7, 7}, rows.data()), Result::Ok);
    EXPECT_EQ(Read(surface, {2, 4, 7, 7}), rows);
  }
  std::uint32_t pixel;
  // {7, 7, 9, 8} reaches past the right edge of the 8 × 8 target.
  EXPECT_EQ(mDevice->ReadSurface(inTarget.Get(), {7, 7, 9, 8}, &pixel), Result::InvalidCall);
}

TEST_F(GlDeviceTest, TextureSizesOutsideTheDeviceFailAtCreation) {
  Ref<Texture> texture;
  const std::uint32_t max = mDevice->GetCaps().maxTextureWidth;
  // A width of 0 and one past the reported maximum are both refused, and the texture is left
  // empty.
  EXPECT_EQ(mDevice->CreateTexture(0, 4, 1, 0, Format::A8R8G8B8, gpu::Pool::Managed, texture), Result::InvalidCall);
  EXPECT_EQ(mDevice->CreateTexture(max + 1, 4, 1, 0, Format::A8R8G8B8, gpu::Pool::Managed, texture), Result::InvalidCall);
  EXPECT_EQ(texture, nullptr);
}

TEST_F(GlDeviceTest, AShaderGlRejectsFailsCreationWithTheDriversMessage) {
  gpu::CompiledShader compiled;
  const char* text = "//gBroken\n#version 330\nout vec4 c;\nvoid pixel_shader() { c = undefinedName; }\n";
  // Compiling the text succeeds; the failure must come from GL at creation.
  ASSERT_EQ(gpu::CompileShader(text, "pixel_shader", "ps_2_0", compiled), Result::Ok);
  Ref<gpu::PixelShader> shader;
  EXPECT_EQ(mDevice->CreatePixelShader(*compiled.code, shader), Result::Fail);
  EXPECT_EQ(shader, nullptr);
  ASSERT_FALSE(mLog.empty());
  // The driver's message is logged together with something that carries the marker from the
  // shader's first line.
  EXPECT_NE(mLog.back().find("gBroken"), std::string::npos) << mLog.back();
}

// The engine may end its window before its device.
TEST_F(GlDeviceTest, DeviceOutlivingItsWindowEndsWithoutTouchingIt) {
  SDL_Window* window = SDL_CreateWindow("second", 0, 0, 32, 32, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr);
  gpu::PresentParameters params;
  std::unique_ptr<gpu::Device> device;
  ASSERT_EQ(mFactory->CreateDevice(0, window, gpu::create::kHardwareVertexProcessing, params, device), Result::Ok);
  Ref<Texture> texture;
  // A default-pool render target of the second device, held past the device's end.
  ASSERT_EQ(device->CreateTexture(8, 8, 1, gpu::usage::kRenderTarget, Format::A8R8G8B8, gpu::Pool::Default, texture),
            Result::Ok);
  // The window goes first, then the device.
  SDL_DestroyWindow(window);
  device.reset();
  // The texture outlives its device and reports none once the device has ended.
  EXPECT_EQ(texture->GetDevice(), nullptr);
  texture = nullptr;
}

// The constant table's matrix layout: one point moved by the matrix's last row.
TEST_F(GlDeviceTest, MatrixConstantMovesADrawnPointByItsLastRow) {
  ASSERT_EQ(mDevice->Clear(gpu::clear::kTarget, kBlack, 1.0f, 0), Result::Ok);
  ASSERT_EQ(mDevice->BeginScene(), Result::Ok);
  BindPipeline();
  // Pixel projection with the translation (7, 3) folded into its last row.
  const float w = kWidth, h = kHeight;
  // 2/w and -2/h map pixels to clip space with y flipped. The last row adds 14/w and -6/h, which
  // is 2 × 7/w and 2 × 3/h. Vertex (0, 0) therefore lands at clip x -1 + 14/w, which is pixel
  // (clip + 1) × w / 2 = 7, and likewise at row 3.
  const float m[16] = {2 / w, 0, 0, 0, 0, -2 / h, 0, 0, 0, 0, 1, 0, -1 + 14 / w, 1 - 6 / h, 0, 1};
  SetMatrix(m);
  ASSERT_EQ(Draw(PrimitiveType::PointList, {{0, 0, 0, 1, kWhite, 0, 0}}, 1), Result::Ok);
  ASSERT_EQ(mDevice->EndScene(), Result::Ok);
  const std::vector<std::uint32_t> all = ReadBack({0, 0, static_cast<int>(kWidth), static_cast<int>(kHeight)});
  for (std::uint32_t i = 0; i < all.size(); ++i) {
    // Exactly one white pixel is allowed, at x 7, y 3; all others must be black.
    const bool expected = i == 3 * kWidth + 7;
    ASSERT_EQ(all[i] == kWhite, expected) << "pixel " << i % kWidth << "," << i / kWidth;
  }
}

// A texture written again after a draw left another unit active: the new pixels reach that
// texture, and no other texture changes.
TEST_F(GlDeviceTest, ATextureWrittenAgainAfterDrawsChangesOnlyItself) {
  constexpr std::uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kGreen = 0xFF00FF00u;
  Ref<Texture> first = MakeTexture(2, 2, {kRed, kRed, kRed, kRed});
  Ref<Texture> second = MakeTexture(2, 2, {kBlue, kBlue, kBlue, kBlue});
  // The two textures are drawn side by side through the same sampler, unit 0.
  auto drawBoth = [&] {
    ASSERT_EQ(mDevice->Clear(gpu::clear::kTarget, kBlack, 1.0f, 0), Result::Ok);
    ASSERT_EQ(mDevice->BeginScene(), Result::Ok);
    BindPipeline();
    mDevice->SetTexture(0, first.Get());
    ASSERT_EQ(Draw(PrimitiveType::TriangleList, Quad(0, 0, 8, 8), 2), Result::Ok);
    mDevice->SetTexture(0, second.Get());
    ASSERT_EQ(Draw(PrimitiveType::TriangleList, Quad(10, 0, 8, 8), 2), Result::Ok);
    ASSERT_EQ(mDevice->EndScene(), Result::Ok);
  };
  drawBoth();
  EXPECT_EQ(Hex(Pixel(BackBuffer().Get(), 4, 4)), Hex(kRed));
  for (int round = 0; round < 2; ++round) {
    gpu::LockedRect locked;
    ASSERT_EQ(first->LockRect(0, locked, gpu::lock::kNone), Result::Ok);
    // The rows are filled through the lock's pitch in bytes, two pixels per row.
    for (int y = 0; y < 2; ++y) std::fill_n(reinterpret_cast<std::uint32_t*>(static_cast<char*>(locked.bits) + y * locked.pitch), 2, kGreen);
    // On failure, the logged messages are printed.
    ASSERT_EQ(first->UnlockRect(0), Result::Ok) << ::testing::PrintToString(mLog);
    drawBoth();
    EXPECT_EQ(Hex(Pixel(BackBuffer().Get(), 4, 4)), Hex(kGreen)) << "round " << round;
    // The second texture must still be blue in both rounds.
    EXPECT_EQ(Hex(Pixel(BackBuffer().Get(), 14, 4)), Hex(kBlue)) << "round " << round;
  }
}

// GL holds a texture's pixels: between locks the texture keeps no copy, and a plain lock
// gives back what GL has, level by level; a level never written reads as zeros.
TEST_F(GlDeviceTest, APlainLockGivesBackWhatEachLevelHolds) {
  Ref<Texture> texture;
  // A 4 × 2 texture with two levels, so level 1 is 2 × 1.
  ASSERT_EQ(mDevice->CreateTexture(4, 2, 2, gpu::usage::kNone, Format::A8R8G8B8, gpu::Pool::Managed, texture),
            Result::Ok);
  // Locks a level and copies count pixels straight from the bits, which assumes rows are packed.
  // It also returns the bits so the caller can write into them. The level is left locked for the
  // caller to unlock.
  auto lockAndRead = [&](std::uint32_t level, std::size_t count) {
    gpu::LockedRect locked;
    EXPECT_EQ(texture->LockRect(level, locked, gpu::lock::kNone), Result::Ok) << ::testing::PrintToString(mLog);
    const auto* first = static_cast<const std::uint32_t*>(locked.bits);
    return std::pair{std::vector<std::uint32_t>(first, first + count), static_cast<std::uint32_t*>(locked.bits)};
  };
  auto [fresh, bits] = lockAndRead(0, 8);
  EXPECT_EQ(fresh, std::vector<std::uint32_t>(8, 0u));
  const std::vector<std::uint32_t> image = Pattern(4, 2, 9);
  std::copy(image.begin(), image.end(), bits);
  ASSERT_EQ(texture->UnlockRect(0), Result::Ok);
  // After the unlock the texture keeps no CPU copy of level 0.
  EXPECT_EQ(texture->Contents(0), nullptr);

  auto [small, smallBits] = lockAndRead(1, 2);
  EXPECT_EQ(small, std::vector<std::uint32_t>(2, 0u));
  // Only the second pixel of level 1 is written; the first must stay zero.
  smallBits[1] = 0xFF123456u;
  ASSERT_EQ(texture->UnlockRect(1), Result::Ok);

  // One pixel of level 0 written again: the others stay as they were.
  auto [held, heldBits] = lockAndRead(0, 8);
  EXPECT_EQ(held, image);
  // Index 5 is x 1, y 1. The other seven pixels must come back as they were.
  heldBits[5] = 0xFF00FF00u;
  ASSERT_EQ(texture->UnlockRect(0), Result::Ok);
  std::vector<std::uint32_t> expected = image;
  expected[5] = 0xFF00FF00u;
  EXPECT_EQ(lockAndRead(0, 8).first, expected);
  ASSERT_EQ(texture->UnlockRect(0), Result::Ok);
  EXPECT_EQ(lockAndRead(1, 2).first, (std::vector<std::uint32_t>{0u, 0xFF123456u}));
  ASSERT_EQ(texture->UnlockRect(1), Result::Ok);

  // And drawn, GL shows the same.
  ASSERT_EQ(mDevice->Clear(gpu::clear::kTarget, kBlack, 1.0f, 0), Result::Ok);
  ASSERT_EQ(mDevice->BeginScene(), Result::Ok);
  BindPipeline();
  mDevice->SetTexture(0, texture.Get());
  // Point filtering and a 4 × 2 quad at 1:1 show level 0 exactly as it was last written.
  mDevice->SetSamplerState(0, SamplerState::MinFilter, TextureFilter::Point);
  mDevice->SetSamplerState(0, SamplerState::MagFilter, TextureFilter::Point);
  ASSERT_EQ(Draw(PrimitiveType::TriangleList, Quad(0, 0, 4, 2), 2), Result::Ok);
  ASSERT_EQ(mDevice->EndScene(), Result::Ok);
  const std::vector<std::uint32_t> drawn = Read(BackBuffer().Get(), {0, 0, 4, 2});
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(Hex(drawn[i]), Hex(expected[i])) << "pixel " << i;
}

}  // namespace

/*
 * Supplies what the GL device tests share: the test shader pair, a pixel-space projection, a
 * hidden SDL window, pixel comparison helpers, a reference S3TC decoder, a small PNG writer and
 * the GlFixture methods. GlFixture::SetUp builds the window, factory, device, compiled shaders, a
 * dynamic vertex buffer and a 1×1 white texture in that order, stopping at the first failed
 * assertion. TearDown drops every Ref before checking the device's live object count, then
 * destroys device, factory and window. Tests call BindPipeline before Draw, which fills the shared
 * buffer and draws. FocusedFactory wraps the GL factory and forces chosen results on each device
 * it creates.
 */
#include "tests/Platform/Gpu/GpuTestSupport.h"

#include <dlfcn.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Platform/Gpu/GlDevice.h"

namespace gputest {

// Position is multiplied on the left of Proj, so Proj takes row-vector matrices; SetMatrix finds
// it in the compiled constant table by the name "Proj".
const char* const kTestVertexText = R"(//gTestVertexShader
#version 330
uniform mat4 Proj;
in vec4 POSITION;
in vec4 COLOR0;
in vec2 TEXCOORD0;
out vec4 vColor;
out vec2 vUv;
void vertex_shader() {
  gl_Position = POSITION * Proj;
  vColor = COLOR0;
  vUv = TEXCOORD0;
}
)";

// With mWhite bound the texel is opaque white, so the output is the vertex colour alone.
const char* const kTestPixelText = R"(//gTestPixelShader
#version 330
uniform sampler2D TextureSampler;
in vec4 vColor;
in vec2 vUv;
out vec4 outColor;
void pixel_shader() {
  outColor = vColor * texture(TextureSampler, vUv);
}
)";

void PixelProjection(float width, float height, float out[16]) {
  // Row vector times m with the translation in the last row; for 64×48, pixel (0, 0) gives x =
  // 0·2/64 − 1 = −1, y = 0·(−2/48) + 1 = 1 (top left) and pixel (64, 48) gives (1, −1).
  const float m[16] = {2.0f / width, 0, 0, 0, 0, -2.0f / height, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
  std::memcpy(out, m, sizeof m);
}

ScopedGlWindow::ScopedGlWindow(int width, int height, bool plain) {
  // Mesa's software driver stays mapped to the end of the process, so that what it keeps
  // is still named when the leak check runs after its exit handlers.
  static void* const driver =
      dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
  (void)driver;
  // On failure mWindow stays null, so Get() returns null and GlFixture::SetUp's ASSERT_NE stops
  // the test.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    ADD_FAILURE() << "SDL video: " << SDL_GetError();
    return;
  }
  // SDL reads these attributes when the window and its context are made, so they must come before
  // SDL_CreateWindow.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // What an A8R8G8B8 back buffer with a depth-stencil needs to be the window's own.
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, plain ? 0 : 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, plain ? 0 : 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, plain ? 0 : 8);
  // The window's size is what SetUp later asserts the device took as its back buffer size.
  mWindow = SDL_CreateWindow("gpu test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                             height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!mWindow) ADD_FAILURE() << "SDL window: " << SDL_GetError();
}

ScopedGlWindow::~ScopedGlWindow() {
  // The window is destroyed before the video subsystem it belongs to is shut down.
  if (mWindow) SDL_DestroyWindow(mWindow);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int ChannelDistance(std::uint32_t a, std::uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    // Each of the four bytes is compared alone; 0xFF102030 against 0xFF0F2233 gives differences 0,
    // 1, 2, 3 and returns 3.
    const int ca = static_cast<int>((a >> shift) & 255u), cb = static_cast<int>((b >> shift) & 255u);
    worst = std::max(worst, std::abs(ca - cb));
  }
  return worst;
}

std::string Hex(std::uint32_t argb) {
  char text[12];
  // Eight hex digits and the terminator fit in the buffer; 0xFF00FF00 becomes "FF00FF00".
  std::snprintf(text, sizeof text, "%08X", argb);
  return text;
}

namespace {

struct Rgb8 {
  int r, g, b;
};

Rgb8 From565(unsigned c) {
  const int r = static_cast<int>((c >> 11) & 31), g = static_cast<int>((c >> 5) & 63), b = static_cast<int>(c & 31);
  // Each field scales to 0..255 by c × 255 / max with truncation; 0xF800 gives (255, 0, 0), and
  // green 32 gives 32 × 255 / 63 = 129.
  return {r * 255 / 31, g * 255 / 63, b * 255 / 31};
}

Rgb8 Mix(Rgb8 a, Rgb8 b, int wa, int wb, int d) {
  // Truncating weighted average; weights 2, 1 over 3 give the point a third of the way from a to
  // b.
  return {(wa * a.r + wb * b.r) / d, (wa * a.g + wb * b.g) / d, (wa * a.b + wb * b.b) / d};
}

std::uint32_t Argb(int a, Rgb8 c) {
  return (static_cast<std::uint32_t>(a) << 24) | (static_cast<std::uint32_t>(c.r) << 16) |
         (static_cast<std::uint32_t>(c.g) << 8) | static_cast<std::uint32_t>(c.b);
}

void PngChunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
  const auto size = static_cast<std::uint32_t>(data.size());
  // PNG chunks start with the data length, big-endian.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(size >> shift));
  std::vector<unsigned char> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  // The CRC covers the type and data but not the length.
  const auto crc = static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size())));
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(crc >> shift));
}

}  // namespace

// Colours scaled to 8 bits (c × 255 / max) and interpolated as the S3TC documents put it;
// DXT3 and DXT5 colour blocks always in four-colour mode.
std::vector<std::uint32_t> ReferenceDecode(gpu::Format format, const std::vector<std::uint8_t>& blocks,
                                           std::uint32_t width, std::uint32_t height) {
  // Only whole 4×4 blocks are decoded (width / 4 by height / 4), so with width 6 columns 4 and 5
  // stay 0; blocks must hold at least that many blocks of 8 or 16 bytes.
  std::vector<std::uint32_t> out(std::size_t{width} * height);
  const bool dxt1 = format == gpu::Format::Dxt1;
  const std::size_t size = dxt1 ? 8 : 16;
  const std::uint32_t wide = width / 4;
  for (std::uint32_t by = 0; by < height / 4; ++by) {
    for (std::uint32_t bx = 0; bx < wide; ++bx) {
      const std::uint8_t* b = blocks.data() + (by * wide + bx) * size;
      // DXT3 and DXT5 keep 8 bytes of alpha before the colour block.
      const std::uint8_t* c = dxt1 ? b : b + 8;
      const unsigned c0 = c[0] | (c[1] << 8), c1 = c[2] | (c[3] << 8);
      const Rgb8 p0 = From565(c0), p1 = From565(c1);
      Rgb8 colours[4] = {p0, p1, {}, {}};
      int alphas[4] = {255, 255, 255, 255};
      // DXT1 uses three colours plus transparent black when c0 ≤ c1, so equal endpoints take this
      // second mode.
      if (!dxt1 || c0 > c1) {
        colours[2] = Mix(p0, p1, 2, 1, 3);
        colours[3] = Mix(p0, p1, 1, 2, 3);
      } else {
        colours[2] = Mix(p0, p1, 1, 1, 2);
        colours[3] = {0, 0, 0};
        alphas[3] = 0;
      }
      for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
          const int n = j * 4 + i;
          // Row j is byte c[4 + j], two bits per texel with the leftmost texel in the lowest bits.
          const int index = (c[4 + j] >> (2 * i)) & 3;
          int alpha = alphas[index];
          if (format == gpu::Format::Dxt3) {
            // Two 4-bit alphas per byte, low nibble first; × 17 maps 15 to 255.
            alpha = ((b[n / 2] >> (4 * (n % 2))) & 15) * 17;
          } else if (format == gpu::Format::Dxt5) {
            const int a0 = b[0], a1 = b[1];
            std::uint64_t bits = 0;
            // The 48-bit index field holds 3 bits per texel, texel 0 in the lowest bits.
            for (int k = 0; k < 6; ++k) bits |= std::uint64_t{b[2 + k]} << (8 * k);
            const int code = static_cast<int>((bits >> (3 * n)) & 7);
            if (code == 0) alpha = a0;
            else if (code == 1) alpha = a1;
            else if (a0 > a1) alpha = ((8 - code) * a0 + (code - 1) * a1) / 7;
            else if (code == 6) alpha = 0;
            else if (code == 7) alpha = 255;
            else alpha = ((6 - code) * a0 + (code - 1) * a1) / 5;
          }
          out[(by * 4 + j) * width + bx * 4 + i] = Argb(alpha, colours[index]);
        }
      }
    }
  }
  return out;
}

bool SavePng(const std::string& path, const std::vector<std::uint32_t>& pixels, std::uint32_t width,
             std::uint32_t height) {
  std::vector<unsigned char> raw;
  // Each row is a filter byte followed by width RGBA quadruples.
  raw.reserve((width * 4 + 1) * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    // Filter type 0 stores the row as it is.
    raw.push_back(0);
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint32_t p = pixels[y * width + x];
      raw.push_back(static_cast<unsigned char>(p >> 16));
      raw.push_back(static_cast<unsigned char>(p >> 8));
      raw.push_back(static_cast<unsigned char>(p));
      // Alpha goes last because PNG colour type 6 orders the channels RGBA, while the pixel is
      // ARGB.
      raw.push_back(static_cast<unsigned char>(p >> 24));
    }
  }
  // compressBound is the worst-case size; compress2 then sets packedSize to the bytes it wrote.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<unsigned char> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) return false;
  packed.resize(packedSize);
  std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<unsigned char> header;
  for (std::uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) header.push_back(static_cast<unsigned char>(v >> shift));
  // Bit depth 8, colour type 6 (RGBA), then compression, filter and interlace methods all 0.
  header.insert(header.end(), {8, 6, 0, 0, 0});
  PngChunk(png, "IHDR", header);
  PngChunk(png, "IDAT", packed);
  PngChunk(png, "IEND", {});
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool ok = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  // fclose is checked too, as buffered data can still fail to be written when the file closes.
  return std::fclose(file) == 0 && ok;
}

void GlFixture::SetUp() {
  // A fatal assertion here ends SetUp and the test body is skipped, but TearDown still runs, so
  // later members may be null.
  mWindow = std::make_unique<ScopedGlWindow>(static_cast<int>(kWidth), static_cast<int>(kHeight));
  ASSERT_NE(mWindow->Get(), nullptr);
  mFactory = gpu::CreateGlFactory();
  ASSERT_NE(mFactory, nullptr);
  // The sink captures this; TearDown resets the factory, so the sink never outlives the fixture.
  mFactory->SetLogSink([this](std::string_view line) { mLog.emplace_back(line); });
  gpu::PresentParameters params;
  params.windowed = true;
  params.backBufferFormat = gpu::Format::A8R8G8B8;
  params.enableAutoDepthStencil = true;
  params.autoDepthStencilFormat = gpu::Format::D24S8;
  params.presentationInterval = gpu::PresentInterval::Immediate;
  // The device writes the back buffer size it took into params, checked against the window's size
  // below.
  ASSERT_EQ(mFactory->CreateDevice(0, mWindow->Get(),
                                   gpu::create::kHardwareVertexProcessing | gpu::create::kMultithreaded,
                                   params, mDevice),
            gpu::Result::Ok);
  ASSERT_EQ(params.backBufferWidth, kWidth);
  ASSERT_EQ(params.backBufferHeight, kHeight);
  ASSERT_EQ(gpu::CompileShader(kTestVertexText, "vertex_shader", "vs_1_1", mVertexCode), gpu::Result::Ok)
      << mVertexCode.messages;
  ASSERT_EQ(gpu::CompileShader(kTestPixelText, "pixel_shader", "ps_2_0", mPixelCode), gpu::Result::Ok)
      << mPixelCode.messages;
  ASSERT_EQ(mDevice->CreateVertexShader(*mVertexCode.code, mVertexShader), gpu::Result::Ok);
  ASSERT_EQ(mDevice->CreatePixelShader(*mPixelCode.code, mPixelShader), gpu::Result::Ok);
  // Room for 4096 vertices; Draw copies without a size check, so callers keep below that.
  ASSERT_EQ(mDevice->CreateVertexBuffer(4096 * sizeof(Vertex), gpu::usage::kDynamic | gpu::usage::kWriteOnly,
                                        kVertexFvf, gpu::Pool::Default, mVertices),
            gpu::Result::Ok);
  // The white texture lets untextured draws use the same pixel shader.
  mWhite = MakeTexture(1, 1, {0xFFFFFFFFu});
}

void GlFixture::TearDown() {
  // Every Ref is released first so LiveObjects counts only what a test still holds.
  mWhite = nullptr;
  mVertices = nullptr;
  mVertexShader = nullptr;
  mPixelShader = nullptr;
  if (mDevice) {
    EXPECT_EQ(mDevice->LiveObjects(), 0u) << "a test kept a device object";
  }
  // Destruction runs in reverse of creation.
  mDevice.reset();
  mFactory.reset();
  mWindow.reset();
}

void GlFixture::SetMatrix(const float* rowMajor) {
  // Needs SetUp to have compiled the vertex shader, whose constant table supplies Proj.
  const gpu::ConstantTable& table = *mVertexCode.constants;
  ASSERT_EQ(table.SetMatrix(*mDevice, table.GetConstantByName("Proj"), rowMajor), gpu::Result::Ok);
}

void GlFixture::SetProjection(float width, float height) {
  float m[16];
  PixelProjection(width, height, m);
  SetMatrix(m);
}

void GlFixture::BindPipeline() {
  gpu::Device& d = *mDevice;
  ASSERT_EQ(d.SetVertexShader(mVertexShader.Get()), gpu::Result::Ok);
  ASSERT_EQ(d.SetPixelShader(mPixelShader.Get()), gpu::Result::Ok);
  ASSERT_EQ(d.SetFVF(kVertexFvf), gpu::Result::Ok);
  ASSERT_EQ(d.SetStreamSource(0, mVertices.Get(), 0, sizeof(Vertex)), gpu::Result::Ok);
  d.SetSamplerState(0, gpu::SamplerState::MinFilter, gpu::TextureFilter::Linear);
  d.SetSamplerState(0, gpu::SamplerState::MagFilter, gpu::TextureFilter::Linear);
  d.SetSamplerState(0, gpu::SamplerState::MipFilter, gpu::TextureFilter::Linear);
  d.SetSamplerState(0, gpu::SamplerState::AddressU, gpu::TextureAddress::Clamp);
  d.SetSamplerState(0, gpu::SamplerState::AddressV, gpu::TextureAddress::Clamp);
  // Depth testing is off so quads at z = 0 are drawn whatever the auto depth buffer holds.
  d.SetRenderState(gpu::RenderState::ZEnable, 0u);
  d.SetTexture(0, mWhite.Get());
  const gpu::Viewport& vp = d.GetViewport();
  // The projection follows the viewport at the time of the call, so bind after setting the target
  // whose pixel space is wanted.
  SetProjection(static_cast<float>(vp.width), static_cast<float>(vp.height));
}

gpu::Result GlFixture::Draw(gpu::PrimitiveType type, const std::vector<Vertex>& vertices,
                            std::uint32_t primitives) {
  void* data = nullptr;
  // Discard hands back fresh storage, so earlier draws reading the buffer are not overwritten.
  if (gpu::Result r = mVertices->Lock(gpu::lock::kDiscard, &data); r != gpu::Result::Ok) return r;
  std::memcpy(data, vertices.data(), vertices.size() * sizeof(Vertex));
  if (gpu::Result r = mVertices->Unlock(); r != gpu::Result::Ok) return r;
  // Drawing starts at vertex 0; a Quad needs a triangle list with 2 primitives.
  return mDevice->DrawPrimitive(type, 0, primitives);
}

std::vector<Vertex> GlFixture::Quad(float x, float y, float w, float h, std::uint32_t argb, float u0,
                                    float v0, float u1, float v1) const {
  // The −0.5 shift aligns pixel edges with pixel centres; x = 0, w = 64 gives l = −0.5 and r =
  // 63.5.
  const float l = x - 0.5f, t = y - 0.5f, r = x + w - 0.5f, b = y + h - 0.5f;
  // Two clockwise triangles (y down), as the engine draws its quads.
  return {{l, t, 0, 1, argb, u0, v0}, {r, t, 0, 1, argb, u1, v0}, {r, b, 0, 1, argb, u1, v1},
          {l, t, 0, 1, argb, u0, v0}, {r, b, 0, 1, argb, u1, v1}, {l, b, 0, 1, argb, u0, v1}};
}

gpu::Ref<gpu::Texture> GlFixture::MakeTexture(std::uint32_t width, std::uint32_t height,
                                              const std::vector<std::uint32_t>& pixels) {
  gpu::Ref<gpu::Texture> texture;
  EXPECT_EQ(mDevice->CreateTexture(width, height, 1, gpu::usage::kNone, gpu::Format::A8R8G8B8,
                                   gpu::Pool::Managed, texture),
            gpu::Result::Ok);
  // On a failed create an empty Ref is returned; pixels must hold width × height values.
  if (!texture) return texture;
  gpu::LockedRect locked;
  EXPECT_EQ(texture->LockRect(0, locked, 0), gpu::Result::Ok);
  for (std::uint32_t y = 0; y < height; ++y)
    std::memcpy(static_cast<char*>(locked.bits) + y * locked.pitch, &pixels[y * width], width * 4);
  EXPECT_EQ(texture->UnlockRect(0), gpu::Result::Ok);
  return texture;
}

gpu::Ref<gpu::Texture> GlFixture::MakeTarget(std::uint32_t width, std::uint32_t height) {
  gpu::Ref<gpu::Texture> texture;
  EXPECT_EQ(mDevice->CreateTexture(width, height, 1, gpu::usage::kRenderTarget, gpu::Format::A8R8G8B8,
                                   gpu::Pool::Default, texture),
            gpu::Result::Ok);
  return texture;
}

std::vector<std::uint32_t> GlFixture::Read(gpu::Surface* surface, const gpu::Rect& rect) {
  // right and bottom are exclusive; a 64×48 rect gives 3072 pixels.
  std::vector<std::uint32_t> rows(static_cast<std::size_t>(rect.right - rect.left) * (rect.bottom - rect.top));
  EXPECT_EQ(mDevice->ReadSurface(surface, rect, rows.data()), gpu::Result::Ok);
  return rows;
}

std::vector<std::uint32_t> GlFixture::ReadBack(const gpu::Rect& rect) {
  gpu::Ref<gpu::Surface> back;
  // A failed fetch leaves back empty and shows up through Read's EXPECT_EQ.
  mDevice->GetBackBuffer(back);
  return Read(back.Get(), rect);
}

std::string GlFixture::FramePath(const std::string& name) const {
  // TD_GPU_FRAME_DIR is a build-time macro.
  return std::string(TD_GPU_FRAME_DIR) + "/" + name + ".png";
}

namespace {

class FocusedFactory final : public gpu::Factory {
 public:
  // Each FocusedFactory owns its own inner GL factory.
  explicit FocusedFactory(bool resetsSucceed) : mInner(gpu::CreateGlFactory()), mResetsSucceed(resetsSucceed) {}
  gpu::Result GetAdapterDisplayMode(std::uint32_t adapter, gpu::DisplayMode& out) override {
    return mInner->GetAdapterDisplayMode(adapter, out);
  }
  gpu::Result CheckDeviceFormat(std::uint32_t adapter, gpu::Format display, std::uint32_t usage,
                                gpu::Format check) override {
    return mInner->CheckDeviceFormat(adapter, display, usage, check);
  }

 protected:
  gpu::Result DoCreateDevice(SDL_Window* window, std::uint32_t behaviour, gpu::PresentParameters& params,
                             std::unique_ptr<gpu::Device>& out) override {
    // The inner factory is always asked for adapter 0.
    const gpu::Result result = mInner->CreateDevice(0, window, behaviour, params, out);
    if (out) {
      // The forced results are set on each new device before it is handed back to the caller.
      out->ForceResult(gpu::HookedCall::TestCooperativeLevel, gpu::Result::Ok);
      out->ForceResult(gpu::HookedCall::Present, gpu::Result::Ok);
      if (mResetsSucceed) out->ForceResult(gpu::HookedCall::Reset, gpu::Result::Ok);
    }
    return result;
  }

 private:
  std::unique_ptr<gpu::Factory> mInner;
  bool mResetsSucceed;
};

}  // namespace

std::unique_ptr<gpu::Factory> FocusedGlFactory(bool resetsSucceed) {
  return std::make_unique<FocusedFactory>(resetsSucceed);
}

}  // namespace gputest

#include "Platform/Gpu/NullDevice.h"

#include <algorithm>

namespace gpu {

namespace {

// Backend data attached to each texture this device creates; pixels stays empty unless the texture
// is a render target.
struct NullTexture : BackendData {
  std::vector<std::uint32_t> pixels;  // render targets
};

}  // namespace

NullConfig::NullConfig() {
  caps.maxPrimitiveCount = 0xFFFFF;
  caps.maxTextureWidth = caps.maxTextureHeight = 4096;
  caps.maxVertexIndex = 0xFFFFFF;
  caps.maxTextureBlendStages = kMaxTextureStages;
  caps.vertexShaderVersion = ShaderVersion(2, 0);
  caps.pixelShaderVersion = ShaderVersion(2, 0);
  caps.maxAnisotropy = 16;
  caps.scissorTest = true;
  caps.anisotropicMinFilter = caps.anisotropicMagFilter = true;
}

NullDevice::NullDevice(SDL_Window* window, std::uint32_t behaviour,
                       const PresentParameters& params, LogSink log, const NullConfig& config)
    : Device(window, behaviour, params, std::move(log)), mConfig(config), mWindowState(config.window) {
  SetTracing(true);
}

NullDevice::~NullDevice() { ReleaseBackendObjects(); }

// Fails with InvalidCall when the parameters cannot be completed from the window size and display
// format; the completed parameters are what BackendReset sizes the back buffer from.
Result NullDevice::Initialize(PresentParameters& params) {
  SetCaps(mConfig.caps);
  if (!CompletePresentParameters(params, mWindowState.width, mWindowState.height,
                                 mConfig.displayMode.format))
    return Result::InvalidCall;
  SetPresentParameters(params);
  if (Result result = BackendReset(params); result != Result::Ok) return result;
  SetDefaultState();
  return Result::Ok;
}

Result NullDevice::BackendReset(const PresentParameters& params) {
  // Each reset discards the old contents and fills with opaque black. Widening to size_t before
  // multiplying keeps the product from wrapping in 32 bits; 800 by 600 gives 480000 pixels.
  mBackBuffer.assign(std::size_t{params.backBufferWidth} * params.backBufferHeight, 0xFF000000u);
  return Result::Ok;
}

Result NullDevice::BackendCreateTexture(Texture& texture) {
  // Refusing DXT here when disabled matches CheckDeviceFormat, which also reports DXT only when
  // the config allows it.
  if (IsDxt(texture.GetFormat()) && !mConfig.dxt) return Result::NotAvailable;
  auto data = std::make_unique<NullTexture>();
  if (texture.IsRenderTarget())
    data->pixels.assign(std::size_t{texture.Width()} * texture.Height(), 0);
  texture.SetBackend(std::move(data));
  return Result::Ok;
}

// A surface inside a texture maps to that texture's vector, or null if the texture has no
// NullTexture data; a surface with no container is the back buffer.
std::vector<std::uint32_t>* NullDevice::Pixels(Surface& surface) {
  if (Texture* texture = surface.GetContainer()) {
    auto* data = texture->Backend<NullTexture>();
    return data ? &data->pixels : nullptr;
  }
  return &mBackBuffer;
}

Result NullDevice::BackendClear(std::uint32_t flags, const Rect& rect, std::uint32_t argb, float,
                                std::uint32_t) {
  // Only the target flag touches pixels; depth and stencil values are accepted and dropped.
  if (!(flags & clear::kTarget)) return Result::Ok;
  Surface& target = *CurrentState().renderTarget;
  std::vector<std::uint32_t>* pixels = Pixels(target);
  if (!pixels) return Result::InvalidCall;
  const std::uint32_t width = TargetWidth(target);
  // A back buffer without alpha reads back opaque.
  if (!target.GetContainer() && GetPresentParameters().backBufferFormat == Format::X8R8G8B8)
    argb |= 0xFF000000u;
  // Rows are stored y times width plus x, with right and bottom exclusive; rect {2,1,5,3} on a
  // width of 8 fills indices 10 to 12 and 18 to 20.
  for (std::int32_t y = rect.top; y < rect.bottom; ++y) {
    auto row = pixels->begin() + static_cast<std::ptrdiff_t>(y) * width;
    std::fill(row + rect.left, row + rect.right, argb);
  }
  return Result::Ok;
}

Result NullDevice::BackendDraw(const DrawCall&) {
  ++mDraws;
  return Result::Ok;
}

Result NullDevice::BackendPresent() {
  ++mPresents;
  return Result::Ok;
}

// Output is packed at the rect's own width: row y lands at rows plus (y minus top) times w, with
// no gaps between rows.
Result NullDevice::BackendRead(Surface& surface, const Rect& rect, std::uint32_t* rows) {
  std::vector<std::uint32_t>* pixels = Pixels(surface);
  if (!pixels) return Result::InvalidCall;
  const std::uint32_t width = TargetWidth(surface);
  const auto w = static_cast<std::size_t>(rect.right - rect.left);
  for (std::int32_t y = rect.top; y < rect.bottom; ++y) {
    auto row = pixels->begin() + static_cast<std::ptrdiff_t>(y) * width + rect.left;
    std::copy(row, row + static_cast<std::ptrdiff_t>(w), rows + (y - rect.top) * w);
  }
  return Result::Ok;
}

Result NullDevice::BackendWrite(Surface& surface, const Rect& rect, const std::uint32_t* rows) {
  std::vector<std::uint32_t>* pixels = Pixels(surface);
  if (!pixels) return Result::InvalidCall;
  const std::uint32_t width = TargetWidth(surface);
  // Like BackendClear, an X8R8G8B8 back buffer gets its alpha forced to 0xFF, so a later read
  // returns opaque pixels.
  const bool opaque =
      !surface.GetContainer() && GetPresentParameters().backBufferFormat == Format::X8R8G8B8;
  const auto w = static_cast<std::size_t>(rect.right - rect.left);
  for (std::int32_t y = rect.top; y < rect.bottom; ++y) {
    auto row = pixels->begin() + static_cast<std::ptrdiff_t>(y) * width + rect.left;
    const std::uint32_t* source = rows + (y - rect.top) * w;
    for (std::size_t x = 0; x < w; ++x) row[static_cast<std::ptrdiff_t>(x)] = opaque ? source[x] | 0xFF000000u : source[x];
  }
  return Result::Ok;
}

NullFactory::NullFactory(NullConfig config) : mConfig(std::move(config)) {}

// Only adapter 0 exists.
Result NullFactory::GetAdapterDisplayMode(std::uint32_t adapter, DisplayMode& out) {
  if (adapter != 0) return Result::InvalidCall;
  out = mConfig.displayMode;
  return Result::Ok;
}

// A8R8G8B8 is offered on either 32-bit adapter format; DXT formats are offered only when enabled
// and not for render targets; every other format is NotAvailable.
Result NullFactory::CheckDeviceFormat(std::uint32_t adapter, Format adapterFormat,
                                      std::uint32_t usageBits, Format check) {
  if (adapter != 0) return Result::InvalidCall;
  if (adapterFormat != Format::X8R8G8B8 && adapterFormat != Format::A8R8G8B8)
    return Result::NotAvailable;
  if (check == Format::A8R8G8B8) return Result::Ok;
  const bool dxt = check == Format::Dxt1 || check == Format::Dxt3 || check == Format::Dxt5;
  if (dxt && mConfig.dxt && !(usageBits & usage::kRenderTarget)) return Result::Ok;
  return Result::NotAvailable;
}

Result NullFactory::DoCreateDevice(SDL_Window* window, std::uint32_t behaviour,
                                   PresentParameters& params, std::unique_ptr<Device>& out) {
  // The device gets its own copy of the config, so later edits through Config() reach only devices
  // created afterwards.
  auto device = std::make_unique<NullDevice>(window, behaviour, params, Log(), mConfig);
  // On failure out is left untouched and the half-made device is destroyed here.
  if (Result result = InitializeDevice(*device, params); result != Result::Ok) return result;
  out = std::move(device);
  return Result::Ok;
}

}  // namespace gpu

#pragma once
// The device in memory, for headless tests: every call is checked as on the GL device and
// written to a call log; clears, writes and reads act on pixels kept here, draws draw
// nothing. Tests set its capabilities, display mode and window state.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Gpu/Device.h"

namespace gpu {

struct NullConfig {
  NullConfig();
  Caps caps;
  DisplayMode displayMode{1024, 768, 60, Format::X8R8G8B8};
  bool dxt = true;  // DXT1, DXT3 and DXT5 textures offered
  WindowState window{true, false, 1024, 768};
};

class NullDevice final : public Device {
 public:
  NullDevice(SDL_Window* window, std::uint32_t behaviour, const PresentParameters& params,
             LogSink log, const NullConfig& config);
  ~NullDevice() override;

  // The window the device watches for loss: active, minimised, drawable size.
  void SetWindowState(const WindowState& state) { mWindowState = state; }
  // One line per call, e.g. "SetRenderState AlphaBlendEnable 1".
  const std::vector<std::string>& Calls() const { return mCalls; }
  void ClearCalls() { mCalls.clear(); }
  // Whether calls are logged (on from creation); benchmarks switch it off.
  void SetCallLog(bool on) { SetTracing(on); }
  std::uint32_t Presents() const { return mPresents; }
  std::uint32_t Draws() const { return mDraws; }

 protected:
  Result Initialize(PresentParameters& params) override;
  Result BackendCreateBuffer(Buffer&) override { return Result::Ok; }
  Result BackendUploadBuffer(Buffer&, std::uint32_t) override { return Result::Ok; }
  Result BackendCreateTexture(Texture& texture) override;
  Result BackendUploadTexture(Texture&, std::uint32_t) override { return Result::Ok; }
  Result BackendCreateShader(Shader&, const ShaderCode&) override { return Result::Ok; }
  void BackendRelease(Resource&) override {}
  Result BackendClear(std::uint32_t flags, const Rect& rect, std::uint32_t argb, float z,
                      std::uint32_t stencil) override;
  Result BackendDraw(const DrawCall&) override;
  Result BackendPresent() override;
  Result BackendReset(const PresentParameters& params) override;
  Result BackendRead(Surface& surface, const Rect& rect, std::uint32_t* rows) override;
  Result BackendWrite(Surface& surface, const Rect& rect, const std::uint32_t* rows) override;
  WindowState QueryWindow() const override { return mWindowState; }
  void Trace(std::string_view line) override { mCalls.emplace_back(line); }

 private:
  std::vector<std::uint32_t>* Pixels(Surface& surface);

  NullConfig mConfig;
  WindowState mWindowState;
  std::vector<std::uint32_t> mBackBuffer;
  std::vector<std::string> mCalls;
  std::uint32_t mPresents = 0;
  std::uint32_t mDraws = 0;
};

class NullFactory final : public Factory {
 public:
  explicit NullFactory(NullConfig config = NullConfig());

  NullConfig& Config() { return mConfig; }
  Result GetAdapterDisplayMode(std::uint32_t adapter, DisplayMode& out) override;
  Result CheckDeviceFormat(std::uint32_t adapter, Format adapterFormat, std::uint32_t usage,
                           Format check) override;

 protected:
  Result DoCreateDevice(SDL_Window* window, std::uint32_t behaviour, PresentParameters& params,
                        std::unique_ptr<Device>& out) override;

 private:
  NullConfig mConfig;
};

}  // namespace gpu

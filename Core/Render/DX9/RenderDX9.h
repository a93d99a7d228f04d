#pragma once
// The renderer's device operations on the graphics device (Platform/Gpu), which has the
// semantics of a Direct3D 9 device. Which device (GL or null) is decided by the factory
// the renderer is made with.

#include <cstdint>
#include <functional>
#include <memory>

#include "Core/Render/Render.h"
#include "Platform/Gpu/Device.h"

namespace platform {
class Window;
}

namespace render {

class RenderDX9 : public Render {
 public:
  using FactoryMaker = std::function<std::unique_ptr<gpu::Factory>()>;
  using Sleeper = std::function<void(std::uint32_t milliseconds)>;

  // `makeFactory` gives the device factory at InitRender (null: the GL one); `sleep` is
  // the wait while the device is lost (null: the thread sleeps).
  explicit RenderDX9(FactoryMaker makeFactory = nullptr, Sleeper sleep = nullptr);
  ~RenderDX9() override;

  // The capabilities read from the device at InitRender.
  struct Capabilities {
    std::uint32_t maxPrimitiveCount = 0;
    std::uint32_t maxTextureWidth = 0;
    std::uint32_t maxTextureHeight = 0;
    std::uint32_t maxVertexIndex = 0;
    bool moreThanTwoBlendStages = false;
    bool vertexShader10 = false;
    bool vertexShader20 = false;
    bool pixelShader10 = false;
    bool pixelShader20 = false;
    bool dxt1 = false;
    bool dxt2 = false;
    bool dxt3 = false;
    bool dxt4 = false;
    bool dxt5 = false;
    bool scissorTest = false;
    bool anisotropicMin = false;
    bool anisotropicMag = false;
  };

  QSResultEnum InitRender(app::Window* window, const RenderInitParam& param) override;
  QSResultEnum PrepareSwitchScreenMode() override;
  QSResultEnum SwitchScreenMode(const RenderInitParam& param) override;
  QSResultEnum CreateTexture(std::unique_ptr<Texture>& out) override;
  QSResultEnum CreateShader(const std::string& vertexText, const std::string& pixelText,
                            std::unique_ptr<ShaderImpl>& out) override;
  QSResultEnum CreateShaderGeom(std::unique_ptr<ShaderImpl>& out) override;
  QSResultEnum CreateShaderTexturedMult(std::unique_ptr<ShaderImpl>& out) override;
  QSResultEnum CreateShaderTexturedTint(std::unique_ptr<ShaderImpl>& out) override;
  QSResultEnum CreateVertexBuffer(const VertexFormat& format, std::uint32_t count, bool dynamic,
                                  std::unique_ptr<Buffer>& out) override;
  QSResultEnum CreateIndexBuffer(std::uint32_t indexSize, std::uint32_t count, bool dynamic,
                                 std::unique_ptr<Buffer>& out) override;
  bool CheckDevice() override;
  bool PresentsInSync() const override;

  // Lets go of every default-pool object; harmless when repeated.
  QSResultEnum LostDevice();
  // Resets the device and gives the objects back; the renderer's state is set afresh.
  QSResultEnum ResetDevice();

  // Null before InitRender.
  gpu::Device* GetDevice() const { return mDevice.get(); }
  // The device of `render` (a RenderDX9 or null): null once the renderer has gone before
  // the object asking.
  static gpu::Device* DeviceOf(Render* render) {
    return render ? static_cast<RenderDX9*>(render)->GetDevice() : nullptr;
  }
  gpu::Factory* GetFactory() const { return mFactory.get(); }
  const Capabilities& GetCapabilities() const { return mCaps; }
  bool IsDeviceLostHandled() const { return mDeviceLostHandled; }
  // Whether draw hints may take the cheaper way to the same pixels: nearest filtering where
  // texels sit 1:1 on pixels, no blending where an alpha blend meets opaque pixels. On by
  // default; off draws everything the general way (to compare the two).
  void TakeDrawHints(bool on);

 protected:
  QSResultEnum Clear(std::uint32_t flags, const Color& colour, float z, std::uint32_t stencil) override;
  QSResultEnum BeginScene() override;
  QSResultEnum EndScene() override;
  QSResultEnum DoPresent() override;
  QSResultEnum SetRenderTarget(Texture* target) override;
  QSResultEnum SetShader(ShaderImpl* shader) override;
  QSResultEnum SetVertexFormat(int formatIndex) override;
  QSResultEnum SetStreamSource(Buffer* vertexBuffer) override;
  QSResultEnum SetIndices(Buffer* indexBuffer) override;
  QSResultEnum SetBlendMode(int mode) override;
  QSResultEnum EnableScissor(bool enable) override;
  QSResultEnum SetScissorRect(const ScissorRect& rect) override;
  QSResultEnum EnableDepth(bool enable, bool write) override;
  QSResultEnum DrawPrimitive(int type, std::uint32_t start, std::uint32_t count) override;
  QSResultEnum DrawIndexedPrimitive(int type, std::uint32_t indexSize, std::uint32_t start, std::uint32_t count,
                                    std::uint32_t minVertex, std::uint32_t vertexCount) override;
  QSResultEnum SetDrawHints(unsigned hints) override;

 private:
  QSResultEnum BuildPresentParameters();
  // The back-buffer surface, the viewport, a clear to opaque black and one present.
  QSResultEnum PrepareBackBuffer();
  QSResultEnum SetDefaultStates();
  QSResultEnum InitDeviceState();
  QSResultEnum ShaderFromTexts(const char* vertexText, const char* pixelText, std::unique_ptr<ShaderImpl>& out);
  unsigned TakenHints() const { return mTakeHints ? mHints : 0u; }
  // Whether the blend mode, with the hints taken, needs blending.
  bool BlendEnabled() const;

  FactoryMaker mMakeFactory;
  Sleeper mSleep;
  app::Window* mWindow = nullptr;
  platform::Window* mHandle = nullptr;
  std::uint32_t mWidth = 0;
  std::uint32_t mHeight = 0;
  bool mWindowed = true;
  std::unique_ptr<gpu::Factory> mFactory;
  std::unique_ptr<gpu::Device> mDevice;
  gpu::Ref<gpu::Surface> mBackBuffer;
  gpu::PresentParameters mPresent;
  gpu::Viewport mViewport;
  Capabilities mCaps;
  bool mDeviceLostHandled = false;
  bool mUnknownLevelLogged = false;
  bool mTakeHints = true;
  int mBlendMode = BlendOpaque;
  unsigned mHints = 0;
};

}  // namespace render

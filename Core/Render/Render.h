#pragma once
// The device-independent renderer. Everything a frame draws is recorded into a command
// buffer; at the end of the frame Replay runs the stream through the device operations,
// which a back end implements. Nothing reaches the device before Replay.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Core/Base/NoCopy.h"
#include "Core/Base/Result.h"
#include "Core/Math/Matrix4.h"
#include "Core/Render/Color.h"
#include "Core/Render/CommandBuffer.h"
#include "Core/Render/DeviceObject.h"
#include "Core/Render/RenderState.h"

namespace app {
class Window;
}
namespace base {
class ImageInfo;
}
namespace file {
class ImageContainer;
}
namespace resource {
class ResourcePtr;
}

namespace render {

class Buffer;
class BufferDoubleCacheBase;
class Image;
class RenderTarget;
class Shader;
class ShaderImpl;
class ShaderTextured;
class Texture;
struct VertexFormat;
template <class I>
class IndexBuffer;
template <class W>
class BufferDoubleCache;

struct RenderInitParam {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool windowed = true;
  bool buildProjection = true;  // else `projection` is taken as it is
  math::Matrix4 projection;
};

// Clear flags.
inline constexpr std::uint32_t kClearTarget = 1;
inline constexpr std::uint32_t kClearZBuffer = 2;
inline constexpr std::uint32_t kClearStencil = 4;

class Render : public base::NoCopy {
 public:
  Render();
  // A back end calls ReleaseDeviceObjects in its own destructor, while its device lives.
  virtual ~Render();

  // The base part, which a back end runs once its device exists: the three built-in
  // shaders, the vertex and index caches, the projection.
  virtual QSResultEnum InitRender(app::Window* window, const RenderInitParam& param);
  virtual QSResultEnum PrepareSwitchScreenMode() = 0;
  virtual QSResultEnum SwitchScreenMode(const RenderInitParam& param) = 0;
  // Pixel (0, 0) to the top-left corner of clip space, y growing downwards.
  virtual void BuildProjection(float width, float height, math::Matrix4& out);
  virtual QSResultEnum CreateTexture(std::unique_ptr<Texture>& out) = 0;
  virtual QSResultEnum CreateShader(const std::string& vertexText, const std::string& pixelText,
                                    std::unique_ptr<ShaderImpl>& out) = 0;
  virtual QSResultEnum CreateShaderGeom(std::unique_ptr<ShaderImpl>& out) = 0;
  virtual QSResultEnum CreateShaderTexturedMult(std::unique_ptr<ShaderImpl>& out) = 0;
  virtual QSResultEnum CreateShaderTexturedTint(std::unique_ptr<ShaderImpl>& out) = 0;
  virtual QSResultEnum CreateVertexBuffer(const VertexFormat& format, std::uint32_t count, bool dynamic,
                                          std::unique_ptr<Buffer>& out) = 0;
  virtual QSResultEnum CreateIndexBuffer(std::uint32_t indexSize, std::uint32_t count, bool dynamic,
                                         std::unique_ptr<Buffer>& out) = 0;
  // Whether the device can draw this frame.
  virtual bool CheckDevice() = 0;
  // Whether presenting waits for the display's vertical blank.
  virtual bool PresentsInSync() const { return false; }

 protected:
  // The device operations; only Replay calls them.
  virtual QSResultEnum Clear(std::uint32_t flags, const Color& colour, float z, std::uint32_t stencil) = 0;
  virtual QSResultEnum BeginScene() = 0;
  virtual QSResultEnum EndScene() = 0;
  virtual QSResultEnum DoPresent() = 0;
  virtual QSResultEnum SetRenderTarget(Texture* target) = 0;  // null: the back buffer
  virtual QSResultEnum SetShader(ShaderImpl* shader) = 0;
  virtual QSResultEnum SetVertexFormat(int formatIndex) = 0;
  virtual QSResultEnum SetStreamSource(Buffer* vertexBuffer) = 0;
  virtual QSResultEnum SetIndices(Buffer* indexBuffer) = 0;
  virtual QSResultEnum SetBlendMode(int mode) = 0;
  virtual QSResultEnum EnableScissor(bool enable) = 0;
  virtual QSResultEnum SetScissorRect(const ScissorRect& rect) = 0;
  virtual QSResultEnum EnableDepth(bool enable, bool write) = 0;
  virtual QSResultEnum DrawPrimitive(int type, std::uint32_t start, std::uint32_t count) = 0;
  virtual QSResultEnum DrawIndexedPrimitive(int type, std::uint32_t indexSize, std::uint32_t start,
                                            std::uint32_t count, std::uint32_t minVertex,
                                            std::uint32_t vertexCount) = 0;
  // The hints (kHint...) of the draws that follow; a back end may ignore them.
  virtual QSResultEnum SetDrawHints(unsigned) { return QS_OK; }
  virtual void Reserved() {}

 public:
  // Asks for the target of the next clear; a context's state block is read afresh at its
  // next SetState. Returns QS_OK.
  virtual QSResultEnum RequestRenderTarget(Texture* target);

  // Asks CheckDevice; when the device cannot draw, drops whatever was recorded.
  bool CheckDeviceReady();
  QSResultEnum RecordBeginScene();
  QSResultEnum RecordEndScene();
  QSResultEnum RecordPresent();
  QSResultEnum RecordClear(std::uint32_t flags, const Color& colour, float z, std::uint32_t stencil);
  // Takes a context's state block as the requested state. The block last passed is
  // skipped unless `force` says it changed.
  void SetState(const RenderState* block, bool force);
  // Batched draws: contiguous triangle, line and point lists with unchanged state merge
  // into one device draw.
  QSResultEnum RecordDraw(int type, std::uint32_t start, std::uint32_t count);
  // `hints` (kHint...) tell what the draw's pixels are; merged draws keep the common ones.
  QSResultEnum RecordDrawIndexed(int type, std::uint32_t start, std::uint32_t count, std::uint32_t minVertex,
                                 std::uint32_t vertexCount, unsigned hints = 0);
  QSResultEnum FlushPendingDraw();
  // Runs the recorded stream through the device operations. However it ends, the stream is
  // rewound; a failure also ends a scene the stream began and resets the state caches, so
  // the next frame records its state in full.
  QSResultEnum Replay();

  // A new image of the texture resource `name`, or of the layer `name` of `folder` (its
  // resource is named by the folder's root path followed by the layer name); the texture
  // is loaded when it is not. `info`, when given, receives the texture's description.
  QSResultEnum CreateImage(const std::wstring& name, file::ImageContainer* folder, std::unique_ptr<Image>& out,
                           base::ImageInfo* info = nullptr);
  // As CreateImage for a layer of `folder`, but a texture not loaded yet only takes the
  // layer's description: the image has its size at once and draws nothing until LoadImages
  // reads its pixels. The folder must live until then or until the image goes.
  QSResultEnum DescribeImage(const std::wstring& name, file::ImageContainer& folder, std::unique_ptr<Image>& out);
  // Loads the textures of the images that wait for their pixels, all together: the files
  // are read on this thread, PNGs decoded on helper threads, the device textures made on
  // this thread. An image whose texture fails draws nothing (the failure is logged).
  void LoadImages(std::span<Image* const> images);
  // A new render target of a new device texture; its projection is the identity unless
  // `buildProjection` asks for the one of its size.
  QSResultEnum CreateRenderTarget(std::uint32_t width, std::uint32_t height, std::unique_ptr<RenderTarget>& out,
                                  bool buildProjection);

  // Uncounted handles to the built-in shaders; QS_FAIL before InitRender.
  QSResultEnum GetShaderGeom(resource::ResourcePtr& out) const;
  QSResultEnum GetShaderTexturedMult(resource::ResourcePtr& out) const;
  QSResultEnum GetShaderTexturedTint(resource::ResourcePtr& out) const;

  // Called by the device objects' base constructors and destructors.
  void AddBuffer(Buffer* buffer);
  void RemoveBuffer(Buffer* buffer);
  void AddTexture(Texture* texture);
  void RemoveTexture(Texture* texture);
  void AddShaderImpl(ShaderImpl* shader);
  void RemoveShaderImpl(ShaderImpl* shader);
  const std::vector<Buffer*>& GetBuffers() const { return mBuffers.Items(); }
  const std::vector<Texture*>& GetTextures() const { return mTextures.Items(); }
  const std::vector<ShaderImpl*>& GetShaderImpls() const { return mShaderImpls.Items(); }

  const math::Matrix4& GetProjection() const { return mProjection; }
  // The back buffer's size in pixels, as last initialised or switched to.
  std::uint32_t GetBackBufferWidth() const { return mBackWidth; }
  std::uint32_t GetBackBufferHeight() const { return mBackHeight; }
  // Whether the shader is one of the renderer's two textured ones, which sample their
  // texture once per pixel at the interpolated coordinates and keep its alpha.
  bool IsBuiltInTextured(const Shader* shader) const;
  bool IsInScene() const { return mInScene; }
  CommandBuffer& GetCommandBuffer() { return mCommands; }
  // By vertex format index; null for a format without a cache.
  BufferDoubleCacheBase* GetVertexCache(int formatIndex) const;
  BufferDoubleCache<IndexBuffer<std::uint16_t>>* GetIndexCache16() const { return mIndexCache16.get(); }
  BufferDoubleCache<IndexBuffer<std::uint32_t>>* GetIndexCache32() const { return mIndexCache32.get(); }

 protected:
  // Deletes the caches and the built-in shaders (unloaded first); a back end calls it
  // before it lets its device go.
  void ReleaseDeviceObjects();
  // Forgets what the device has been given and the last state block, so that the next
  // draw records its state in full.
  void ResetStateCaches();
  // Changes the projection in place: the shaders record a pointer to it.
  void SetProjection(const math::Matrix4& projection) { mProjection = projection; }
  void SetBackBufferSize(std::uint32_t width, std::uint32_t height) {
    mBackWidth = width;
    mBackHeight = height;
  }

 private:
  struct PendingDraw {
    bool indexed = false;
    int type = PrimitiveNone;
    std::uint32_t start = 0;
    std::uint32_t count = 0;
    std::uint32_t minVertex = 0;
    std::uint32_t vertexCount = 0;
    std::uint32_t indexSize = 0;  // of the index buffer the draw was recorded with
    unsigned hints = 0;
  };

  QSResultEnum RecordStateChanges();
  // The target switch, when the requested target is not the one last recorded.
  bool RecordTarget();
  bool VariablesChanged() const;
  QSResultEnum ReplayRecords(CommandReader& reader);

  // Appends one record in a single write; false when the stream cannot take it.
  template <class... T>
  bool Put(const T&... values);

  RenderState mDevice;     // what the recorded stream sets on the device
  RenderState mRequested;  // what the contexts last asked for
  int mDeviceFormatIndex = -1;  // of the device vertex buffer; -1 for none
  bool mDirty = true;
  const RenderState* mLastBlock = nullptr;
  Texture* mRecordedTarget = nullptr;
  bool mRecordedTargetKnown = true;  // false after a failed replay left the device unknown
  CommandBuffer mCommands;
  bool mInScene = false;
  bool mDeviceInScene = false;  // a replayed scene has begun and not ended
  PendingDraw mPending;
  unsigned mDeviceHints = 0;  // the hints the recorded stream leaves the back end with
  math::Matrix4 mProjection;
  std::uint32_t mBackWidth = 0;
  std::uint32_t mBackHeight = 0;

  std::unique_ptr<Shader> mShaderGeom;
  std::unique_ptr<ShaderTextured> mShaderMult;
  std::unique_ptr<ShaderTextured> mShaderTint;
  std::vector<std::unique_ptr<BufferDoubleCacheBase>> mVertexCaches;
  std::unique_ptr<BufferDoubleCache<IndexBuffer<std::uint16_t>>> mIndexCache16;
  std::unique_ptr<BufferDoubleCache<IndexBuffer<std::uint32_t>>> mIndexCache32;

  DeviceList<Buffer> mBuffers;
  DeviceList<Texture> mTextures;
  DeviceList<ShaderImpl> mShaderImpls;
};

}  // namespace render

#pragma once
// A texture on the graphics device (Platform/Gpu): an image's texture in the managed pool,
// or a render target or dynamic texture in the default pool, given back across a reset.

#include <cstdint>
#include <vector>

#include "Core/Render/Texture.h"
#include "Platform/Gpu/Device.h"

namespace render {

class RenderDX9;

class TextureDX9 final : public Texture {
 public:
  explicit TextureDX9(RenderDX9* render);
  ~TextureDX9() override;

  QSResultEnum CreateFromImage(ImageData& image) override;
  QSResultEnum CreateRenderTarget(std::uint32_t width, std::uint32_t height) override;
  QSResultEnum CreateDynamic(std::uint32_t width, std::uint32_t height) override;
  // A render target's pixels are read back here and written again in OnRestore, so what
  // was painted into it once survives a reset; a dynamic texture comes back empty.
  QSResultEnum OnLost() override;
  QSResultEnum OnRestore() override;
  QSResultEnum Lock(std::uint32_t& size, std::uint32_t& pitch, void*& bits) override;
  QSResultEnum Unlock() override;

  gpu::Texture* GetDeviceTexture() const { return mTexture.Get(); }
  // Level 0, fetched once and kept until the texture is lost; null without a texture.
  gpu::Surface* GetSurface();
  bool IsRenderTarget() const { return mRenderTarget; }
  bool IsDynamic() const { return mDynamic; }

 private:
  QSResultEnum CreateDefaultPool();

  gpu::Ref<gpu::Texture> mTexture;
  gpu::Ref<gpu::Surface> mSurface;
  bool mRenderTarget = false;
  bool mDynamic = false;
  std::vector<std::uint32_t> mSaved;  // a lost render target's pixels
};

}  // namespace render

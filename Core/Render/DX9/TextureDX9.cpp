/*
 * Creates and keeps the device textures behind the renderer's textures. An image goes into the
 * managed pool with each of its mip levels copied in, while render targets and dynamic textures
 * live in the default pool with a single A8R8G8B8 level. OnLost and OnRestore bracket a device
 * reset: default-pool textures drop their texture and cached surface before it and are created
 * again after it, and a render target's pixels are read into mSaved and written back. The size and
 * kind flags set at creation are what CreateDefaultPool reuses to rebuild. Lock and Unlock work
 * only on dynamic textures.
 */
#include "Core/Render/DX9/TextureDX9.h"

#include "Core/Base/LogStatement.h"
#include "Core/Render/DX9/RenderDX9.h"
#include "Core/Render/ImageData.h"

namespace render {

namespace {

// DXT1, DXT3 and DXT5 images keep their compressed format; every other kind is uploaded as 32-bit
// A8R8G8B8.
gpu::Format FormatOf(ImageData::Kind kind) {
  switch (kind) {
    case ImageData::KindDxt1: return gpu::Format::Dxt1;
    case ImageData::KindDxt3: return gpu::Format::Dxt3;
    case ImageData::KindDxt5: return gpu::Format::Dxt5;
    default: return gpu::Format::A8R8G8B8;
  }
}

}  // namespace

TextureDX9::TextureDX9(RenderDX9* render) : Texture(render) {}

TextureDX9::~TextureDX9() = default;

QSResultEnum TextureDX9::CreateFromImage(ImageData& image) {
  gpu::Device* device = RenderDX9::DeviceOf(GetRender());
  // Fails when there is no device (the renderer has gone or was never initialised) or when a
  // texture is already held, so each object is created once.
  if (!device || mTexture) return QS_FAIL;
  gpu::Ref<gpu::Texture> texture;
  if (!gpu::Succeeded(device->CreateTexture(image.GetWidth(), image.GetHeight(), image.GetMipLevels(),
                                            gpu::usage::kNone, FormatOf(image.GetKind()), gpu::Pool::Managed,
                                            texture))) {
    return QS_FAIL;
  }
  // Level 0 with the mask, then each further level in the order the image reads them.
  for (std::uint32_t level = 0; level < texture->LevelCount(); ++level) {
    gpu::LockedRect locked;
    // A non-positive pitch is refused because it is cast to unsigned below; on any early return
    // the texture stays in the local Ref and mTexture is left empty.
    if (!gpu::Succeeded(texture->LockRect(level, locked, gpu::lock::kNone)) || locked.pitch <= 0) return QS_FAIL;
    auto* bits = static_cast<std::uint8_t*>(locked.bits);
    const auto pitch = static_cast<std::uint32_t>(locked.pitch);
    const QSResultEnum copied = level == 0 ? CopyImage(image, bits, pitch, image.GetSurfaceRows())
                                           : CopyImageLevel(image, level, bits, pitch, image.GetSurfaceRows(level));
    // The level is unlocked before the copy result is checked, so a failed copy never leaves it
    // locked.
    const bool unlocked = gpu::Succeeded(texture->UnlockRect(level));
    if (copied != QS_OK || !unlocked) return QS_FAIL;
  }
  mTexture = std::move(texture);
  // Clearing both flags makes OnLost and OnRestore pass this managed texture by.
  mRenderTarget = mDynamic = false;
  return QS_OK;
}

QSResultEnum TextureDX9::CreateRenderTarget(std::uint32_t width, std::uint32_t height) {
  if (mTexture) return QS_FAIL;
  // Size and kind are stored before creation because OnRestore calls CreateDefaultPool again with
  // them after a reset.
  mWidth = width;
  mHeight = height;
  mRenderTarget = true;
  mDynamic = false;
  return CreateDefaultPool();
}

QSResultEnum TextureDX9::CreateDynamic(std::uint32_t width, std::uint32_t height) {
  if (mTexture) return QS_FAIL;
  mWidth = width;
  mHeight = height;
  mRenderTarget = false;
  mDynamic = true;
  return CreateDefaultPool();
}

QSResultEnum TextureDX9::CreateDefaultPool() {
  gpu::Device* device = RenderDX9::DeviceOf(GetRender());
  if (!device) return QS_FAIL;
  // A render target takes render-target usage; any other default-pool texture here is dynamic.
  const std::uint32_t usage = mRenderTarget ? gpu::usage::kRenderTarget : gpu::usage::kDynamic;
  return gpu::Succeeded(device->CreateTexture(mWidth, mHeight, 1, usage, gpu::Format::A8R8G8B8, gpu::Pool::Default,
                                              mTexture))
             ? QS_OK
             : QS_FAIL;
}

gpu::Surface* TextureDX9::GetSurface() {
  // Fetched on first use and held by the Ref until OnLost drops it.
  if (!mSurface && mTexture) mTexture->GetSurfaceLevel(0, mSurface);
  return mSurface.Get();
}

QSResultEnum TextureDX9::OnLost() {
  // Managed textures need nothing done across a reset.
  if (!mRenderTarget && !mDynamic) return QS_OK;
  if (mRenderTarget && mTexture) {
    gpu::Device* device = mTexture->GetDevice();
    // One 32-bit value per pixel, as in A8R8G8B8; for example 256 x 128 gives 32768 entries. The
    // product is taken in size_t.
    mSaved.resize(std::size_t{mWidth} * mHeight);
    const gpu::Rect whole{0, 0, static_cast<std::int32_t>(mWidth), static_cast<std::int32_t>(mHeight)};
    if (!device || !GetSurface() || !gpu::Succeeded(device->ReadSurface(mSurface.Get(), whole, mSaved.data()))) {
      QS_LOG(L"a render target's pixels could not be kept across the device reset\n");
      // With mSaved empty, OnRestore recreates the target without writing pixels back.
      mSaved.clear();
    }
  }
  // A dynamic texture still locked is unlocked before it is released.
  if (mDynamic && mTexture && mTexture->IsLocked()) mTexture->UnlockRect(0);
  // The surface holds references of the texture: both go, or the reset would meet them.
  mSurface = nullptr;
  mTexture = nullptr;
  return QS_OK;
}

QSResultEnum TextureDX9::OnRestore() {
  // Managed textures and ones already restored are passed by, so a second call does nothing.
  if ((!mRenderTarget && !mDynamic) || mTexture) return QS_OK;
  if (CreateDefaultPool() != QS_OK) return QS_FAIL;
  if (mRenderTarget && !mSaved.empty()) {
    const gpu::Rect whole{0, 0, static_cast<std::int32_t>(mWidth), static_cast<std::int32_t>(mHeight)};
    const bool written = GetSurface() && gpu::Succeeded(mTexture->GetDevice()->WriteSurface(mSurface.Get(), whole,
                                                                                            mSaved.data()));
    // The saved pixels are freed whether or not the write succeeded.
    mSaved.clear();
    mSaved.shrink_to_fit();
    if (!written) {
      QS_LOG(L"a render target's pixels could not be written back after the device reset\n");
      return QS_FAIL;
    }
  }
  return QS_OK;
}

QSResultEnum TextureDX9::Lock(std::uint32_t& size, std::uint32_t& pitch, void*& bits) {
  if (!mDynamic || !mTexture) return QS_FAIL;
  gpu::LockedRect locked;
  // Locked with discard, so earlier contents are not kept.
  if (!gpu::Succeeded(mTexture->LockRect(0, locked, gpu::lock::kDiscard)) || locked.pitch <= 0) return QS_FAIL;
  pitch = static_cast<std::uint32_t>(locked.pitch);
  // Size counts 32-bit units: pitch in bytes times rows, over 4, in 64 bits before narrowing;
  // pitch 1024 and height 64 give 16384.
  size = static_cast<std::uint32_t>(std::uint64_t{pitch} * mHeight / 4);
  bits = locked.bits;
  return QS_OK;
}

QSResultEnum TextureDX9::Unlock() {
  if (!mDynamic || !mTexture) return QS_FAIL;
  return gpu::Succeeded(mTexture->UnlockRect(0)) ? QS_OK : QS_FAIL;
}

}  // namespace render

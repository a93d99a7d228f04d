// The renderer's image factory: images of named textures and render targets.
#include "Core/Base/ImageInfo.h"
#include "Core/Base/LogStatement.h"
#include "Core/File/ImageContainer.h"
#include "Core/Render/Image.h"
#include "Core/Render/Render.h"
#include "Core/Render/RenderTarget.h"
#include "Core/Render/Texture.h"
#include "Core/Resource/ResourceManager.h"
#include "Core/Resource/ResourceTexture.h"

namespace render {

QSResultEnum Render::CreateImage(const std::wstring& name, file::ImageContainer* folder, std::unique_ptr<Image>& out,
                                 base::ImageInfo* info) {
  const std::wstring key = folder ? folder->GetRootPath() + name : name;
  resource::ResourcePtr handle = resource::ResourceManager::Get<resource::ResourceTexture>(key);
  auto* texture = handle.As<resource::ResourceTexture>();
  if (!texture) return QS_FAIL;
  texture->SetRender(this);
  if (!texture->IsLoaded()) {
    if (folder) texture->SetSource(folder, name);
    // On failure the handle goes, and with it the unloaded resource.
    const QSResultEnum result = texture->Load();
    if (result != QS_OK) return result;
  }
  auto image = std::make_unique<Image>();
  image->SetTexture(handle);
  if (info) *info = *texture;
  out = std::move(image);
  return QS_OK;
}

QSResultEnum Render::CreateRenderTarget(std::uint32_t width, std::uint32_t height, std::unique_ptr<RenderTarget>& out,
                                        bool buildProjection) {
  std::unique_ptr<Texture> texture;
  QSResultEnum result = CreateTexture(texture);
  if (result == QS_OK && !texture) result = QS_FAIL;
  if (result == QS_OK) result = texture->CreateRenderTarget(width, height);
  if (result != QS_OK) {
    QS_LOG(L"no render target of %d x %d\n") << width << height;
    return result;
  }
  auto target = std::make_unique<RenderTarget>(std::move(texture));
  if (buildProjection) {
    BuildProjection(static_cast<float>(target->GetWidth()), static_cast<float>(target->GetHeight()),
                    target->GetProjection());
  }
  out = std::move(target);
  return QS_OK;
}

}  // namespace render

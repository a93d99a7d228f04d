// The renderer's image factory: images of named textures and render targets.
#include <algorithm>
#include <new>
#include <vector>

#include "Core/Base/ImageInfo.h"
#include "Core/Base/Parallel.h"
#include "Core/Base/LogStatement.h"
#include "Core/File/ImageContainer.h"
#include "Core/Render/Image.h"
#include "Core/Render/ImageDataPng.h"
#include "Core/Render/Render.h"
#include "Core/Render/RenderTarget.h"
#include "Core/Render/Texture.h"
#include "Core/Resource/ResourceManager.h"
#include "Core/Resource/ResourceTexture.h"

namespace render {

// The resource key is the folder's root path followed by the name when there is a folder, and the
// name alone otherwise. The texture is bound to this renderer before anything else. A texture that
// is already loaded is used as it is; only an unloaded one gets its source set and is loaded.
QSResultEnum Render::CreateImage(const std::wstring& name, file::ImageContainer* folder, std::unique_ptr<Image>& out,
                                 base::ImageInfo* info) {
  const std::wstring key = folder ? folder->GetRootPath() + name : name;
  resource::ResourcePtr handle = resource::ResourceManager::Get<resource::ResourceTexture>(key);
  auto* texture = handle.As<resource::ResourceTexture>();
  if (!texture) return QS_FAIL;
  texture->SetRender(this);
  if (!texture->IsLoaded()) {
    // Without a folder, the source gets no folder and an empty layer name.
    texture->SetSource(folder, folder ? name : std::wstring());
    // On failure the handle goes, and with it the unloaded resource.
    const QSResultEnum result = texture->Load();
    if (result != QS_OK) return result;
  }
  auto image = std::make_unique<Image>();
  image->SetTexture(handle);
  // The description is copied only after the load has succeeded, so a failed call leaves `info`
  // untouched.
  if (info) *info = *texture;
  out = std::move(image);
  return QS_OK;
}

QSResultEnum Render::DescribeImage(const std::wstring& name, file::ImageContainer& folder,
                                   std::unique_ptr<Image>& out) {
  // The key is built as in CreateImage with a folder. Describe replaces Load, so no pixels are
  // read here.
  resource::ResourcePtr handle = resource::ResourceManager::Get<resource::ResourceTexture>(folder.GetRootPath() + name);
  auto* texture = handle.As<resource::ResourceTexture>();
  if (!texture) return QS_FAIL;
  texture->SetRender(this);
  if (!texture->IsLoaded()) {
    texture->SetSource(&folder, name);
    if (const QSResultEnum result = texture->Describe(); result != QS_OK) return result;
  }
  auto image = std::make_unique<Image>();
  image->SetTexture(handle);
  out = std::move(image);
  return QS_OK;
}

void Render::LoadImages(std::span<Image* const> images) {
  // Null images, and images whose texture is not waiting for pixels, are skipped.
  std::vector<resource::ResourceTexture*> waiting;
  for (Image* image : images) {
    resource::ResourceTexture* texture = image ? image->GetTextureResource() : nullptr;
    if (texture && texture->IsWaiting()) waiting.push_back(texture);
  }
  // Several images may share one texture. Sorting and removing adjacent duplicates ensures each
  // texture is read and loaded only once.
  std::sort(waiting.begin(), waiting.end());
  waiting.erase(std::unique(waiting.begin(), waiting.end()), waiting.end());

  // In runs, so that only a run's files and pixels are held at once.
  constexpr std::size_t kRun = 256;
  struct Job {
    std::vector<std::uint8_t> bytes;
    std::unique_ptr<ImageDataPng> png;
  };
  // The jobs are sized for one run and reused by every run. For example, 600 waiting textures give
  // 256 jobs and runs of 256, 256 and 88.
  std::vector<Job> jobs(std::min(kRun, waiting.size()));
  const unsigned helpers = base::HelperThreads();
  for (std::size_t first = 0; first < waiting.size(); first += kRun) {
    const std::size_t count = std::min(kRun, waiting.size() - first);
    std::wstring extension;
    for (std::size_t i = 0; i < count; ++i) {
      Job& job = jobs[i];
      // This drops the previous run's bytes and pixels before the slot is reused.
      job.bytes.clear();
      job.png.reset();
      // Only a file that was read and whose extension starts with ".png" gets a decoder. Any other
      // file keeps its bytes but is left for Load.
      if (waiting[first + i]->ReadSourceFile(job.bytes, extension) && extension.compare(0, 4, L".png") == 0)
        job.png = std::make_unique<ImageDataPng>();
    }
    // Each call touches only its own job, so the helpers share nothing but the read-only index.
    base::ParallelFor(count, helpers, [&](std::size_t i) {
      Job& job = jobs[i];
      if (!job.png) return;
      try {
        if (job.png->Decode(job.bytes) != ImageDataPng::Outcome::Decoded) job.png.reset();
      } catch (const std::bad_alloc&) {
        job.png.reset();  // too big beside the others: alone, on this thread, it may fit
      }
    });
    // What did not decode here (out of memory too) takes the usual way, which logs why it
    // fails; so does a texture that fails.
    for (std::size_t i = 0; i < count; ++i) {
      resource::ResourceTexture& texture = *waiting[first + i];
      // Decoded pixels are handed over before Load so that it can use them. A job without pixels
      // loads the usual way.
      if (jobs[i].png) texture.SetDecoded(std::move(jobs[i].png));
      texture.Load();
      // The file bytes are dropped as soon as this texture is done, not at the end of the run.
      jobs[i].bytes = {};
    }
  }
  // Every non-null image is refreshed after all runs, whether or not its texture was waiting.
  for (Image* image : images) {
    if (image) image->Refresh();
  }
}

QSResultEnum Render::CreateRenderTarget(std::uint32_t width, std::uint32_t height, std::unique_ptr<RenderTarget>& out,
                                        bool buildProjection) {
  std::unique_ptr<Texture> texture;
  QSResultEnum result = CreateTexture(texture);
  // A back end that reports success but returns no texture is treated as a failure.
  if (result == QS_OK && !texture) result = QS_FAIL;
  if (result == QS_OK) result = texture->CreateRenderTarget(width, height);
  if (result != QS_OK) {
    QS_LOG(L"no render target of %d x %d\n") << width << height;
    return result;
  }
  auto target = std::make_unique<RenderTarget>(std::move(texture));
  // The projection is built from the target's own reported size, not from the requested one.
  if (buildProjection) {
    BuildProjection(static_cast<float>(target->GetWidth()), static_cast<float>(target->GetHeight()),
                    target->GetProjection());
  }
  out = std::move(target);
  return QS_OK;
}

}  // namespace render

#include "Core/Render/ImageLoader.h"

#include <IL/il.h>

#include <array>
#include <string_view>

#include "Core/Base/ImageInfo.h"
#include "Core/Render/ImageDataDDS.h"
#include "Core/Render/ImageDataDevil.h"
#include "Core/Render/ImageDataJpeg.h"
#include "Core/Render/ImageDataRaw.h"

namespace render {

ImageLoader::~ImageLoader() {
  if (mDevilStarted) ilShutDown();
}

void ImageLoader::UseDevil() {
  if (mDevilStarted) return;
  ilInit();
  mDevilStarted = true;
}

std::unique_ptr<ImageData> ImageLoader::Load(base::Stream& stream, const std::wstring& extension,
                                             const base::ImageInfo* info) {
  std::unique_ptr<ImageData> data;
  if (info && info->raw) {
    data = std::make_unique<ImageDataRaw>(*info);
  } else {
    static constexpr std::array<std::wstring_view, 4> kDevil = {L".bmp", L".gif", L".png", L".tga"};
    const std::wstring_view chosen = std::wstring_view(extension).substr(0, 4);
    for (std::wstring_view known : kDevil) {
      if (chosen == known) data = std::make_unique<ImageDataDevil>();
    }
    if (chosen == L".jpg") data = std::make_unique<ImageDataJpeg>();
    if (chosen == L".dds") data = std::make_unique<ImageDataDDS>();
  }
  if (!data || data->Load(stream, extension) != QS_OK) return nullptr;
  return data;
}

}  // namespace render

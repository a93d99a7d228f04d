#pragma once

#include <memory>
#include <string>

#include "Core/Base/Singletone.h"
#include "Core/Render/ImageData.h"

namespace base {
class ImageInfo;
class Stream;
}  // namespace base

namespace render {

// Picks the decoder of an image file and loads it. It also keeps the image library
// (DevIL) initialised from its first use to its own end.
class ImageLoader : public base::Singletone<ImageLoader> {
 public:
  ImageLoader() = default;
  ~ImageLoader() override;

  // Raw pixels when `info` has the raw flag; otherwise by the extension's first four
  // characters, lower case only: .png through our reader (the kinds it leaves go to DevIL
  // behind the picture gate), .bmp, .tga through DevIL behind the gate, .gif refused by the
  // gate, .jpg through libjpeg, .dds through our reader. Null when none applies or the decoder
  // fails. The stream must outlive the returned data's copy into a texture.
  std::unique_ptr<ImageData> Load(base::Stream& stream, const std::wstring& extension,
                                  const base::ImageInfo* info = nullptr);

  // Initialises DevIL once.
  void UseDevil();
  bool IsDevilStarted() const { return mDevilStarted; }

 private:
  std::unique_ptr<ImageData> LoadPng(base::Stream& stream, const std::wstring& extension);

  bool mDevilStarted = false;
};

}  // namespace render

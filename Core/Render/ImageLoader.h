#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <span>
#include <string>
#include <vector>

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
  // fails, or runs out of memory (logged). The stream must outlive the returned data's copy
  // into a texture.
  std::unique_ptr<ImageData> Load(base::Stream& stream, const std::wstring& extension,
                                  const base::ImageInfo* info = nullptr);

  // Initialises DevIL once, on zeroed storage.
  void UseDevil();
  bool IsDevilStarted() const { return mDevilStarted; }

  // Reads the pictures named (as textures are named, found under the texture extensions)
  // now, and decodes the PNGs among them on a thread of their own while the caller goes on:
  // the pictures of the start decode while the window and the device are made. A name that
  // does not open, or is no PNG, is left out. Replaces what an earlier call left.
  void Prefetch(std::span<const std::wstring> names);
  // The prefetched picture of the file at `fullPath` (a FileInfo's full path), once, after
  // waiting for the decoding; null for a file not prefetched or that did not decode, whose
  // load then takes the usual way.
  std::unique_ptr<ImageData> TakePrefetched(const std::wstring& fullPath);
  // Waits for the decoding and drops what was not taken.
  void DropPrefetched();

 private:
  std::unique_ptr<ImageData> Decode(base::Stream& stream, const std::wstring& extension, const base::ImageInfo* info);
  std::unique_ptr<ImageData> LoadPng(base::Stream& stream, const std::wstring& extension);

  struct Prefetched {
    std::wstring fullPath;
    std::vector<std::uint8_t> bytes;
    std::unique_ptr<ImageData> image;  // set by the decoding thread, when it decodes
  };

  bool mDevilStarted = false;
  std::vector<Prefetched> mPrefetched;  // touched by the caller only once mPrefetching is done
  std::future<void> mPrefetching;
};

}  // namespace render

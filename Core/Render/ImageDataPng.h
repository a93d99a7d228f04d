#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "Core/Render/ImageData.h"

namespace render {

// PNG by our own reader over zlib: 8-bit grey, grey with alpha, RGB and RGBA without
// interlacing, the kinds the game's pictures come in. Decode touches nothing but the object,
// so pictures decode on worker threads; what it leaves (palettes, other depths, interlacing,
// transparency chunks) goes to DevIL through the loader.
class ImageDataPng final : public ImageData {
 public:
  enum class Outcome {
    Decoded,
    NotMine,  // a PNG of a kind this reader leaves to another
    Refused,  // not a PNG, or a broken one
  };

  // Every size in the file is untrusted: a picture is decoded only when its chunks are
  // whole, its CRCs (critical chunks) match, it is at most kMaxImageSize a side and its
  // compressed data could hold it; the pixels are then kept until CopyToSurface.
  Outcome Decode(std::span<const std::uint8_t> file);
  // Why the last Decode did not decode; a static text.
  const wchar_t* Reason() const { return mReason; }

  // The whole stream through Decode; a kind left to another reader fails here.
  QSResultEnum Load(base::Stream& stream, const std::wstring& extension) override;
  QSResultEnum CopyToSurface(std::uint32_t pitch, std::uint8_t* destination, std::uint8_t* alphaMask) override;

 private:
  Outcome Refuse(const wchar_t* reason);

  std::vector<std::uint8_t> mPixels;  // B, G, R, A rows of width × 4 bytes
  const wchar_t* mReason = L"";
};

}  // namespace render

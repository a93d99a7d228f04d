#include "Core/Render/ImageDataDevil.h"

#include <IL/il.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Base/LogStatement.h"
#include "Core/Base/Stream.h"
#include "Core/Render/ImageGate.h"
#include "Core/Render/ImageLoader.h"

namespace render {

namespace {

// By the first four characters, as the loader chose DevIL.
ILenum DevilType(const std::wstring& fullExtension) {
  const std::wstring_view extension = std::wstring_view(fullExtension).substr(0, 4);
  if (extension == L".bmp") return IL_BMP;
  if (extension == L".gif") return IL_GIF;
  if (extension == L".jpg") return IL_JPG;
  if (extension == L".png") return IL_PNG;
  if (extension == L".tga") return IL_TGA;
  if (extension == L".dds") return IL_DDS;
  return IL_TYPE_UNKNOWN;
}

// Logs and clears every error DevIL has queued; true when there was one.
bool LogDevilErrors(const wchar_t* step) {
  bool any = false;
  for (ILenum error = ilGetError(); error != IL_NO_ERROR; error = ilGetError()) {
    QS_LOG(L"DevIL: %s failed with error 0x%x\n") << step << static_cast<unsigned>(error);
    any = true;
  }
  return any;
}

// DevIL converts colour indices to colours by looking each up in the palette without a bound:
// an index the palette does not have would read past its end. Empty when the bound image has no
// indices or none past its palette.
std::wstring PaletteProblem() {
  if (ilGetInteger(IL_IMAGE_FORMAT) != IL_COLOUR_INDEX) return {};
  if (ilGetInteger(IL_IMAGE_BYTES_PER_PIXEL) != 1 || ilGetInteger(IL_IMAGE_TYPE) != IL_UNSIGNED_BYTE)
    return L"colour indices of " + std::to_wstring(ilGetInteger(IL_IMAGE_BYTES_PER_PIXEL)) + L" bytes";
  const ILint colours = ilGetInteger(IL_PALETTE_NUM_COLS);
  if (colours <= 0 || !ilGetPalette()) return L"colour indices without a palette";
  const ILubyte* indices = ilGetData();
  const auto count = static_cast<std::size_t>(ilGetInteger(IL_IMAGE_SIZE_OF_DATA));
  if (!indices || count == 0) return L"colour indices without pixels";
  const ILubyte highest = *std::max_element(indices, indices + count);
  if (highest < colours) return {};
  return L"colour index " + std::to_wstring(highest) + L" past the last palette entry " + std::to_wstring(colours - 1);
}

}  // namespace

ImageDataDevil::~ImageDataDevil() { FreeImage(); }

void ImageDataDevil::FreeImage() {
  // Once the loader has shut DevIL down, every image of it is gone already.
  if (mImage != 0 && ImageLoader::Existing() && ImageLoader::Existing()->IsDevilStarted()) {
    ILuint image = mImage;
    ilDeleteImages(1, &image);
  }
  mImage = 0;
}

QSResultEnum ImageDataDevil::Load(base::Stream& stream, const std::wstring& extension) {
  FreeImage();
  std::vector<std::uint8_t> bytes;
  // DevIL's readers trust what a file says; only files whose structure holds reach them.
  const ImageGateVerdict verdict = ReadThroughGate(stream, extension, bytes);
  if (!verdict.accepted) return QS_FAIL;
  // DevIL's GIF decoder reads and writes outside its buffers on damaged image data inside
  // well-formed frames, which no check short of decoding can see; the game has no GIF.
  if (DevilType(extension) == IL_GIF) {
    QS_LOG(L"image file refused: GIF pictures are not decoded (the decoder is unsafe); use PNG\n");
    return QS_FAIL;
  }
  ImageLoader::Instance()->UseDevil();
  LogDevilErrors(L"an earlier call");
  ILuint image = 0;
  ilGenImages(1, &image);
  mImage = image;
  ilBindImage(image);
  const bool loaded = ilLoadL(DevilType(extension), bytes.data(), static_cast<ILuint>(bytes.size())) == IL_TRUE;
  const bool failed = LogDevilErrors(L"decoding");
  if (!loaded || failed) {
    QS_LOG(L"DevIL: the %s file is not decoded\n") << extension;
    FreeImage();
    return QS_FAIL;
  }
  if (const std::wstring problem = PaletteProblem(); !problem.empty()) {
    QS_LOG(L"image file refused: %s\n") << problem;
    FreeImage();
    return QS_FAIL;
  }
  if (ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE) != IL_TRUE || LogDevilErrors(L"conversion to RGBA")) {
    FreeImage();
    return QS_FAIL;
  }
  const ILint width = ilGetInteger(IL_IMAGE_WIDTH), height = ilGetInteger(IL_IMAGE_HEIGHT);
  const ILint bytesPerPixel = ilGetInteger(IL_IMAGE_BYTES_PER_PIXEL);
  if (width <= 0 || height <= 0 || width > static_cast<ILint>(kMaxImageSize) ||
      height > static_cast<ILint>(kMaxImageSize) || bytesPerPixel < 3 || bytesPerPixel > 4 || !ilGetData()) {
    QS_LOG(L"image file refused: %d x %d pixels of %d bytes\n") << width << height << bytesPerPixel;
    FreeImage();
    return QS_FAIL;
  }
  mWidth = static_cast<std::uint32_t>(width);
  mHeight = static_cast<std::uint32_t>(height);
  mBytesPerPixel = static_cast<std::uint32_t>(bytesPerPixel);
  mKind = KindArgb;
  mMipLevels = 1;
  mBottomUp = ilGetInteger(IL_IMAGE_ORIGIN) == IL_ORIGIN_LOWER_LEFT;
  return QS_OK;
}

QSResultEnum ImageDataDevil::CopyToSurface(std::uint32_t pitch, std::uint8_t* destination, std::uint8_t* alphaMask) {
  if (mImage == 0 || pitch < mWidth * 4) return QS_FAIL;
  ilBindImage(mImage);
  const std::uint8_t* pixels = ilGetData();
  if (!pixels) {
    LogDevilErrors(L"reading the pixels");
    FreeImage();
    return QS_FAIL;
  }
  const std::size_t sourceRow = std::size_t{mWidth} * mBytesPerPixel;
  const bool hasAlpha = mBytesPerPixel >= 4;
  std::uint64_t bit = 0;
  for (std::uint32_t y = 0; y < mHeight; ++y) {
    const std::uint8_t* in = pixels + sourceRow * (mBottomUp ? mHeight - 1 - y : y);
    std::uint8_t* out = destination + std::size_t{y} * pitch;
    // RGBA bytes become the device's little-endian ARGB: B, G, R, A.
    for (std::uint32_t x = 0; x < mWidth; ++x, ++bit, in += mBytesPerPixel, out += 4) {
      const std::uint8_t alpha = hasAlpha ? in[3] : 255;
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      out[3] = alpha;
      alphaMask[bit >> 3] |= static_cast<std::uint8_t>((alpha > 9) << (bit & 7));
    }
  }
  FreeImage();
  return QS_OK;
}

}  // namespace render

#include "Core/Render/ImageDataJpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "Core/Base/LogStatement.h"
#include "Core/Base/Stream.h"
#include "Core/Render/ImageGate.h"

namespace render {

namespace {

// What a hostile file may make libjpeg spend: memory for a whole multi-scan picture, and
// scans times pixels (each scan of a progressive file passes over the whole picture). A
// multi-scan picture keeps all its coefficients, 2 bytes a pixel for each of up to 3
// components at full resolution; above that libjpeg would need a backing store it does not
// have. The rest of its working memory grows with a row, not the picture: the slack holds it.
constexpr long kMaxJpegMemory = long{kMaxImageSize} * kMaxImageSize * 3 * 2 + (32l << 20);
constexpr int kMaxJpegScans = 1000;
constexpr std::uint64_t kMaxScanPixels = std::uint64_t{1} << 30;

// libjpeg reports errors by longjmp out of its calls, so the decoding function keeps only
// plain C data in its own frame: no destructor may be skipped by the jump.
struct JpegError {
  jpeg_error_mgr manager;  // first: libjpeg hands back a pointer to it
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

extern "C" void OnPictureJpegError(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  error->manager.format_message(info, error->message);
  std::longjmp(error->jump, 1);
}

// Level -1 is a warning: the data is damaged or ends early.
extern "C" void OnPictureJpegMessage(j_common_ptr info, int level) {
  if (level < 0) OnPictureJpegError(info);
}

extern "C" void OnPictureJpegProgress(j_common_ptr info) {
  if (!info->is_decompressor) return;
  auto* decoder = reinterpret_cast<j_decompress_ptr>(info);
  const std::uint64_t pixels = std::uint64_t{decoder->image_width} * decoder->image_height;
  const auto scans = static_cast<std::uint64_t>(decoder->input_scan_number);
  if (scans > kMaxJpegScans || scans * pixels > kMaxScanPixels) {
    std::snprintf(reinterpret_cast<JpegError*>(info->err)->message, JMSG_LENGTH_MAX, "too many scans");
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
  }
}

// Decodes into `pixels` (resized to width × height × 4); false with the reason in
// error.message when libjpeg refuses.
bool DecodeJpeg(const std::uint8_t* data, unsigned long size, std::vector<std::uint8_t>& pixels, std::uint32_t& width,
                std::uint32_t& height, JpegError& error) {
  jpeg_decompress_struct info;
  jpeg_progress_mgr progress;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = OnPictureJpegError;
  error.manager.emit_message = OnPictureJpegMessage;
  error.message[0] = '\0';
  progress.progress_monitor = OnPictureJpegProgress;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  info.mem->max_memory_to_use = kMaxJpegMemory;
  info.progress = &progress;
  jpeg_mem_src(&info, data, size);
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  width = info.output_width;
  height = info.output_height;
  const std::size_t stride = std::size_t{width} * 4;
  // The one allocation of ours while the decoder lives: it goes before the failure leaves.
  try {
    pixels.resize(stride * height);
  } catch (...) {
    jpeg_destroy_decompress(&info);
    throw;
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = pixels.data() + std::size_t{info.output_scanline} * stride;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

QSResultEnum ImageDataJpeg::Load(base::Stream& stream, const std::wstring& extension) {
  mPixels.clear();
  std::vector<std::uint8_t> bytes;
  const ImageGateVerdict verdict = ReadThroughGate(stream, extension, bytes);
  if (!verdict.accepted) return QS_FAIL;
  JpegError error;
  std::uint32_t width = 0, height = 0;
  if (!DecodeJpeg(bytes.data(), bytes.size(), mPixels, width, height, error) || width != verdict.width ||
      height != verdict.height) {
    mPixels.clear();
    const std::string message = error.message;
    QS_LOG(L"image file refused: JPEG not decoded (%s)\n") << std::wstring(message.begin(), message.end());
    return QS_FAIL;
  }
  mWidth = width;
  mHeight = height;
  mBytesPerPixel = 4;
  mKind = KindArgb;
  mMipLevels = 1;
  return QS_OK;
}

QSResultEnum ImageDataJpeg::CopyToSurface(std::uint32_t pitch, std::uint8_t* destination, std::uint8_t* alphaMask) {
  const std::size_t rowBytes = std::size_t{mWidth} * 4;
  if (pitch < rowBytes || mPixels.size() != rowBytes * mHeight) return QS_FAIL;
  for (std::uint32_t y = 0; y < mHeight; ++y)
    std::memcpy(destination + std::size_t{y} * pitch, mPixels.data() + y * rowBytes, rowBytes);
  const std::uint64_t bits = std::uint64_t{mWidth} * mHeight;
  std::memset(alphaMask, 0xFF, static_cast<std::size_t>(bits / 8));
  if (bits % 8 != 0) alphaMask[bits / 8] = static_cast<std::uint8_t>((1u << (bits % 8)) - 1);
  mPixels = {};
  return QS_OK;
}

}  // namespace render

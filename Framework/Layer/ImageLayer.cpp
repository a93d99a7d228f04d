/*
 * Draws one image at the layer's local origin and answers hits through the image's own test; the
 * image is either owned through mOwned or only pointed to. Construction and every SetImage mark
 * the content box stale. CalcLocalBounds then rebuilds it from the image size: for example, 64 by
 * 32 gives (0,0,0) to (64,32,0).
 */
#include "Framework/Layer/ImageLayer.h"

#include <utility>

#include "Core/Render/DrawImageParam.h"
#include "Core/Render/Graphics.h"
#include "Core/Render/Image.h"
#include "Framework/Layer/LayerDraw.h"

namespace layer {

ImageLayer::ImageLayer() {
  mHasOwnBounds = true;
  InvalidateOwnBounds();
}

ImageLayer::ImageLayer(render::Image* image, bool owns) : ImageLayer() { SetImage(image, owns); }

ImageLayer::~ImageLayer() = default;

void ImageLayer::SetImage(render::Image* image, bool owns) {
  std::unique_ptr<render::Image> old = std::move(mOwned);
  // If the new image is not owned, mOwned stays empty, and the old owned image is deleted when old
  // leaves scope.
  if (owns && image) mOwned.reset(image);
  mImage = image;
  // An owned image set again keeps living; only a different one goes.
  if (old && old.get() == image) (void)old.release();
  InvalidateOwnBounds();
}

void ImageLayer::SetImage(std::unique_ptr<render::Image> image) { SetImage(image.release(), true); }

QSResultEnum ImageLayer::Draw(render::Graphics* graphics) {
  if (!mImage || !graphics) return QS_OK;
  DrawScope scope(*graphics, *this, GetDrawAlpha(), mAdditive);
  render::DrawImageParam payload(graphics, mImage);
  InPlaceDraw wrapper;
  const QSResultEnum drawn = payload.Draw(wrapper);
  const QSResultEnum restored = scope.Finish();
  // The scope is finished even after a failed draw, and the draw's error is reported first.
  return drawn != QS_OK ? drawn : restored;
}

void ImageLayer::CalcLocalBounds() {
  mOwnBounds.Reset();
  if (!mImage) return;
  mOwnBounds.AddPoint({0.0f, 0.0f, 0.0f});
  mOwnBounds.AddPoint({static_cast<float>(mImage->GetWidth()), static_cast<float>(mImage->GetHeight()), 0.0f});
}

// The image's own test puts pixel centres on integers: the point goes in as it is.
bool ImageLayer::HitTestPoint(const math::Vector3& local) const {
  return mImage != nullptr && mImage->HitTest(local.x, local.y);
}

}  // namespace layer

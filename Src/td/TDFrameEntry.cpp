/*
 * Keeps one drawable frame record. image is a plain pointer to the picture that is shown, and
 * mOwnedImage optionally owns that picture. Copies share the pointer but never take over
 * ownership, which stays with the entry that set it.
 */
#include "Src/td/TDFrameEntry.h"

#include <utility>

TDFrameEntry::TDFrameEntry(std::unique_ptr<render::Image> owned, std::wstring layerName, const math::Rect& place)
    : name(std::move(layerName)), rect(place) {
  setOwnedImage(std::move(owned));
}

// The copy shows the same picture but owns nothing, because mOwnedImage stays empty. The picture
// stays alive only as long as its owner does.
TDFrameEntry::TDFrameEntry(const TDFrameEntry& other)
    : color(other.color),
      image(other.image),
      name(other.name),
      additive(other.additive),
      flipX(other.flipX),
      rect(other.rect),
      layerOrder(other.layerOrder),
      transform(other.transform),
      depth(other.depth),
      emitter(other.emitter),
      visible(other.visible) {}

TDFrameEntry& TDFrameEntry::operator=(const TDFrameEntry& other) {
  if (this == &other) return *this;
  // An owned image goes unless it is the one this entry is about to show again (assigning
  // a copy of itself), which must stay alive.
  if (mOwnedImage && mOwnedImage.get() != other.image) mOwnedImage.reset();
  color = other.color;
  image = other.image;
  name = other.name;
  additive = other.additive;
  flipX = other.flipX;
  rect = other.rect;
  layerOrder = other.layerOrder;
  transform = other.transform;
  depth = other.depth;
  emitter = other.emitter;
  visible = other.visible;
  return *this;
}

TDFrameEntry::~TDFrameEntry() = default;

// Frame entries never take hits and have no hover effect.
bool TDFrameEntry::hitTest(int, int) { return false; }

void TDFrameEntry::updateHover(float) {}

// After this call, image always equals the owned picture; passing null clears both.
void TDFrameEntry::setOwnedImage(std::unique_ptr<render::Image> owned) {
  mOwnedImage = std::move(owned);
  image = mOwnedImage.get();
}

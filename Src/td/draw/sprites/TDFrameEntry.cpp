/*
 * Keeps the picture an entry shows apart from the one it owns: `image` is a plain pointer, and
 * mOwnedImage, when set, owns what it points to. Copies share the pointer without owning it. Moves
 * hand the owner across and clear the source's pointer, so the source cannot point at an image
 * that its new owner later deletes.
 */
#include "Src/td/draw/sprites/TDFrameEntry.h"

#include <utility>

TDFrameEntry::TDFrameEntry(std::unique_ptr<render::Image> owned, std::wstring layerName, const math::Rect& place)
    : name(std::move(layerName)), rect(place) {
  setOwnedImage(std::move(owned));
}

// Copies every public field but never touches mOwnedImage, so each caller settles ownership first.
template <class Source>
void TDFrameEntry::takeFields(Source&& other) {
  color = other.color;
  image = other.image;
  name = std::forward<Source>(other).name;
  additive = other.additive;
  flipX = other.flipX;
  rect = other.rect;
  layerOrder = other.layerOrder;
  transform = other.transform;
  depth = other.depth;
  emitter = other.emitter;
  visible = other.visible;
}

void TDFrameEntry::dropOwnedImageUnless(const render::Image* shown) {
  if (mOwnedImage && mOwnedImage.get() != shown) mOwnedImage.reset();
}

TDFrameEntry::TDFrameEntry(const TDFrameEntry& other) { takeFields(other); }

TDFrameEntry& TDFrameEntry::operator=(const TDFrameEntry& other) {
  if (this == &other) return *this;
  // The own image must stay alive when it is the one this entry is about to show again.
  dropOwnedImageUnless(other.image);
  takeFields(other);
  return *this;
}

TDFrameEntry::TDFrameEntry(TDFrameEntry&& other) noexcept : mOwnedImage(std::move(other.mOwnedImage)) {
  takeFields(std::move(other));
  // Only an owned image is cleared from the source; a viewed image stays shown by both entries.
  if (mOwnedImage) other.image = nullptr;
}

TDFrameEntry& TDFrameEntry::operator=(TDFrameEntry&& other) noexcept {
  if (this == &other) return *this;
  // Read before the move, because moving empties other.mOwnedImage.
  const bool transfers = other.mOwnedImage != nullptr;
  if (transfers) {
    // Any image this entry owned before is deleted by this assignment.
    mOwnedImage = std::move(other.mOwnedImage);
  } else {
    dropOwnedImageUnless(other.image);  // a view moves like a copy
  }
  takeFields(std::move(other));
  if (transfers) other.image = nullptr;
  return *this;
}

TDFrameEntry::~TDFrameEntry() = default;

void TDFrameEntry::draw(render::Graphics&, float) {}

bool TDFrameEntry::hitTest(int, int) { return false; }

void TDFrameEntry::updateHover(float) {}

// Deletes any image owned before; `image` then points to the new one, or is null when `owned` is
// null.
void TDFrameEntry::setOwnedImage(std::unique_ptr<render::Image> owned) {
  mOwnedImage = std::move(owned);
  image = mOwnedImage.get();
}

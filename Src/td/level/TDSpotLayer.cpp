/*
 * Builds the level's frames from two sources: the art folder's pictures, read once in the
 * constructor, and spot or icon frames that callers add later with addFrame. Each source owns its
 * frames in its own vector, while both share one draw list of raw pointers that sortDrawList
 * orders by depth. frameAt searches only the added frames, so art frames are never hit.
 */
#include "Src/td/level/TDSpotLayer.h"

#include <algorithm>
#include <cstdint>

#include "Core/File/FileManager.h"
#include "Core/File/ImageContainer.h"
#include "Src/td/draw/sprites/TDImageSource.h"
#include "Src/td/draw/sprites/TDResources.h"

namespace {

constexpr const wchar_t* kSpotImageNames[TDSpotLayer::kSpotTypes] = {L"spots/s", L"spots/g", L"spots/p"};

}  // namespace

TDSpotLayer::TDSpotLayer(const std::wstring& artPath) {
  TDResources& resources = *TDResources::Instance();
  for (int type = 0; type < kSpotTypes; ++type) {
    const TDFrameEntry* frame = resources.findFrame(L"td/spots", kSpotImageNames[type], "");
    // A missing frame leaves the slot null, and spotImage passes that null on.
    mSpotImages[static_cast<std::size_t>(type)] = frame ? frame->image : nullptr;
  }

  if (artPath.empty()) return;
  std::unique_ptr<file::ImageContainer> folder =
      file::FileManager::Instance()->OpenImageContainer(artPath.substr(0, artPath.size() - 1));
  if (!folder) return;
  mArtOpened = true;

  std::vector<std::wstring> names;
  folder->FindFiles(L"", false, names, false);
  for (const std::wstring& name : names) {
    const base::ImageInfo* info = folder->FindImage(name);
    if (!info) continue;
    auto frame = std::make_unique<TDSpotFrame>(createImage(name, folder.get()), name, info->rect);
    frame->layerOrder = info->index;
    frame->depth = static_cast<float>(std::int64_t{info->rect.y} + info->rect.height);  // its bottom edge
    mDrawList.push_back(frame.get());
    mArt.push_back(std::move(frame));
  }

  names.clear();
  // The "fx" layers only give places: they get no frame and are not drawn.
  folder->FindFiles(L"fx", false, names, false);
  for (const std::wstring& name : names) {
    if (const base::ImageInfo* info = folder->FindImage(name)) mAmbientPlaces.push_back(*info);
  }
  // Art frames enter in folder order, and the stable sort keeps that order among equal bottom
  // edges.
  sortDrawList();
}

TDSpotLayer::~TDSpotLayer() = default;

render::Image* TDSpotLayer::spotImage(int type) const {
  if (type < 0 || type >= kSpotTypes) return nullptr;
  return mSpotImages[static_cast<std::size_t>(type)];
}

TDSpotFrame& TDSpotLayer::addFrame(std::unique_ptr<TDSpotFrame> frame) {
  TDSpotFrame& added = *frame;
  // The draw list is not re-sorted here, so the new frame stays at its end until sortDrawList
  // runs.
  mDrawList.push_back(frame.get());
  mFrames.push_back(std::move(frame));
  return added;
}

void TDSpotLayer::sortDrawList() {
  std::stable_sort(mDrawList.begin(), mDrawList.end(),
                   [](const TDSpotFrame* a, const TDSpotFrame* b) { return a->depth < b->depth; });
}

TDSpotFrame* TDSpotLayer::frameAt(int x, int y, bool spotsOnly) const {
  for (const auto& frame : mFrames) {
    if (spotsOnly && !frame->spot) continue;
    // 64-bit sums: sizes come from data files.
    const math::Rect& r = frame->rect;
    const std::int64_t right = std::int64_t{r.x} + r.width;
    const std::int64_t bottom = std::int64_t{r.y} + r.height;
    // Left and right edges count as inside, top and bottom do not: with r = {10, 20, 30, 40}, x
    // 10..40 and y 21..59 hit. Frames are tried in the order they were added, not in draw order.
    if (frame->active && x >= r.x && x <= right && y > r.y && y < bottom) return frame.get();
  }
  return nullptr;
}

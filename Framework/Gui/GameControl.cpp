/*
 * GameControlHelper builds image and text layers for a widget from one image container, keeps
 * ownership of each layer it makes, attaches each to a parent layer and sets how it answers hits.
 * GameControl keeps a sized list of image parts and grows one bounding rectangle over them as they
 * are loaded or set. CenterParts then moves the control to that rectangle's centre and hangs the
 * parts under it. Init or OpenFolder comes first, since they set the folder, listener and default
 * parent that later calls read. On destruction the layers go first, then the trap listener, then
 * an owned folder.
 */
#include "Framework/Gui/GameControl.h"

#include <algorithm>
#include <cmath>

#include "Core/Base/ImageInfo.h"
#include "Core/Base/LogStatement.h"
#include "Core/File/FileManager.h"
#include "Core/File/ImageContainer.h"
#include "Core/Render/Font.h"
#include "Core/Render/Image.h"
#include "Core/Render/Render.h"
#include "Core/Render/TextFormat.h"
#include "Framework/App/GameApplication.h"
#include "Framework/Layer/ImageLayer.h"
#include "Framework/Layer/TextLayer.h"
#include "Framework/Widget/TrapHitTestListener.h"
#include "Framework/Widget/Widget.h"

namespace gui {

GameControlHelper::GameControlHelper() = default;

GameControlHelper::~GameControlHelper() {
  // Taken out of their parents by their own destructors; deleted before the trap listener
  // and the folder they may refer to.
  mCreated.clear();
  mTrap.reset();
  mOwnedFolder.reset();
}

// The folder is owned only with owns set, but mFolder is used either way. A second Init deletes a
// folder owned before. Without parent the owner's layer is the default; with neither, layers are
// kept but attached to nothing.
void GameControlHelper::Init(file::ImageContainer* folder, widget::Widget* owner, layer::HitTestListener* listener,
                             layer::Layer* parent, bool owns) {
  mOwnedFolder.reset(owns ? folder : nullptr);
  mFolder = folder;
  mOwner = owner;
  mListener = listener;
  mParent = parent ? parent : (owner ? owner->GetLayer() : nullptr);
}

QSResultEnum GameControlHelper::OpenFolder(const std::wstring& name, widget::Widget* owner,
                                           layer::HitTestListener* listener, layer::Layer* parent) {
  std::unique_ptr<file::ImageContainer> folder = file::FileManager::Instance()->OpenImageContainer(name);
  if (!folder) {
    QS_LOG(L"game control: no layered image %s\n") << name;
    return QS_FAIL;
  }
  // Handed over with owns set, so the helper deletes the container.
  Init(folder.release(), owner, listener, parent, true);
  return QS_OK;
}

widget::TrapHitTestListener* GameControlHelper::GetTrapListener() {
  // Made on first request and kept, so every trap-mode layer shares one listener bound to mOwner.
  if (!mTrap) mTrap = std::make_unique<widget::TrapHitTestListener>(mOwner);
  return mTrap.get();
}

QSResultEnum GameControlHelper::LoadImageLayer(const std::wstring& entry, math::Rect& rect,
                                               std::unique_ptr<layer::ImageLayer>& out) {
  // A renderer set on the helper wins; otherwise the application's, or none when there is no
  // application.
  render::Render* render = mRender;
  if (!render) {
    framework::GameApplication* application = framework::GetGameApplication();
    render = application ? application->GetRender() : nullptr;
  }
  if (!render) {
    QS_LOG(L"game control: no renderer for %s\n") << entry;
    return QS_FAIL;
  }
  base::ImageInfo info;
  std::unique_ptr<render::Image> image;
  if (const QSResultEnum result = render->CreateImage(entry, mFolder, image, &info); result != QS_OK || !image) {
    QS_LOG(L"game control: no image %s\n") << entry;
    // A success that gave no image still fails, as QS_FAIL.
    return result != QS_OK ? result : QS_FAIL;
  }
  auto created = std::make_unique<layer::ImageLayer>();
  created->SetImage(std::move(image));
  // The image's rect places it inside the layered image; at (0, 0) the layer keeps its default
  // position. The whole rect goes back to the caller.
  const float x = static_cast<float>(info.rect.x), y = static_cast<float>(info.rect.y);
  if (x != 0.0f || y != 0.0f) created->SetPosition(x, y);
  created->SetListener(mListener);
  rect = info.rect;
  out = std::move(created);
  return QS_OK;
}

void GameControlHelper::ApplyHitMode(layer::Layer& layer, int hitMode) {
  switch (hitMode) {
    case HitListener:
      layer.SetListener(mListener);
      break;
    case HitIgnored:
      layer.SetHitEnabled(false);
      break;
    case HitTrap:
      layer.SetListener(GetTrapListener());
      break;
    default:
      break;
  }
}

// A hit mode other than the three known ones leaves the layer's listener and hit state untouched.
// The parent receives only the raw pointer; mCreated keeps ownership. An explicit parent overrides
// mParent, and with neither the layer is kept unattached.
layer::Layer* GameControlHelper::AddLayer(std::unique_ptr<layer::Layer> layer, int hitMode, layer::Layer* parent) {
  ApplyHitMode(*layer, hitMode);
  layer::Layer* raw = layer.get();
  mCreated.push_back(std::move(layer));
  if (layer::Layer* to = parent ? parent : mParent) to->AddChild(raw);
  return raw;
}

layer::Layer* GameControlHelper::AddLayerAtBottom(std::unique_ptr<layer::Layer> layer, int hitMode,
                                                  layer::Layer* parent) {
  ApplyHitMode(*layer, hitMode);
  layer::Layer* raw = layer.get();
  mCreated.push_back(std::move(layer));
  // Index 0 places it beneath the parent's existing children.
  if (layer::Layer* to = parent ? parent : mParent) to->InsertChild(raw, 0);
  return raw;
}

QSResultEnum GameControlHelper::CreateImageLayerAt(const std::wstring& entry, int hitMode, layer::Layer* parent,
                                                   bool bottom, layer::ImageLayer** out) {
  math::Rect rect;
  std::unique_ptr<layer::ImageLayer> created;
  if (const QSResultEnum result = LoadImageLayer(entry, rect, created); result != QS_OK) return result;
  // The image position is made relative to the default parent, even when an explicit parent is
  // given: parent at (100, 40, 0) and image at (130, 60, 0) give (30, 20, 0).
  if (mParent) {
    const math::Vector3& base = mParent->GetPosition();
    const math::Vector3& at = created->GetPosition();
    if (base.x != 0.0f || base.y != 0.0f || base.z != 0.0f) {
      created->SetPosition({at.x - base.x, at.y - base.y, at.z - base.z});
    }
  }
  layer::ImageLayer* raw = created.get();
  if (bottom) {
    AddLayerAtBottom(std::move(created), hitMode, parent);
  } else {
    AddLayer(std::move(created), hitMode, parent);
  }
  // The pointer stays valid as long as the helper holds the layer.
  if (out) *out = raw;
  return QS_OK;
}

QSResultEnum GameControlHelper::CreateImageLayer(const std::wstring& entry, int hitMode, layer::Layer* parent,
                                                 layer::ImageLayer** out) {
  return CreateImageLayerAt(entry, hitMode, parent, false, out);
}

QSResultEnum GameControlHelper::CreateImageLayerAtBottom(const std::wstring& entry, int hitMode, layer::Layer* parent,
                                                         layer::ImageLayer** out) {
  return CreateImageLayerAt(entry, hitMode, parent, true, out);
}

QSResultEnum GameControlHelper::CreateTextLayer(const resource::ResourcePtr& font, const std::wstring& text,
                                                int hitMode, layer::Layer* parent, layer::TextLayer** out) {
  auto created = std::make_unique<layer::TextLayer>(font, text);
  created->SetAlign(2, 2);
  render::TextFormat format = created->GetFormat();
  format.lineAlignment = render::kTextAlignCentre;
  created->SetFormat(format);
  layer::TextLayer* raw = created.get();
  AddLayer(std::move(created), hitMode, parent);
  // Snapped only after AddLayer has attached it.
  raw->SnapToPixels();
  if (out) *out = raw;
  return QS_OK;
}

GameControl::GameControl() = default;

GameControl::~GameControl() {
  // Parts go first: each takes itself out of this layer.
  mParts.clear();
}

// Shrinking deletes the parts past count; growing adds empty slots, which CenterParts skips.
void GameControl::SetPartCount(std::size_t count) { mParts.resize(count); }

QSResultEnum GameControl::LoadPart(std::size_t index, const std::wstring& entry, layer::ImageLayer** out) {
  // An empty entry succeeds without touching the slot or out.
  if (entry.empty()) return QS_OK;
  if (index >= mParts.size()) {
    QS_LOG(L"game control: part %u of %u for %s\n") << static_cast<std::uint32_t>(index)
                                                      << static_cast<std::uint32_t>(mParts.size()) << entry;
    return QS_FAIL;
  }
  math::Rect rect;
  std::unique_ptr<layer::ImageLayer> part;
  if (const QSResultEnum result = LoadImageLayer(entry, rect, part); result != QS_OK) return result;
  // The bounds grow before the slot is replaced, so the area of a part it replaces stays inside
  // them.
  GrowRect(rect);
  mParts[index] = std::move(part);  // a part it replaces is deleted
  if (out) *out = mParts[index].get();
  return QS_OK;
}

QSResultEnum GameControl::SetPart(std::size_t index, std::unique_ptr<layer::ImageLayer> part, const math::Rect& rect) {
  if (index >= mParts.size()) {
    QS_LOG(L"game control: part %u of %u\n") << static_cast<std::uint32_t>(index)
                                             << static_cast<std::uint32_t>(mParts.size());
    return QS_FAIL;
  }
  // The rect is added even when part is null.
  GrowRect(rect);
  mParts[index] = std::move(part);
  return QS_OK;
}

// mRect holds x, y, width and height. The first rect is taken as it is, and later ones widen it to
// the union: (0, 0, 50, 20) then (40, 10, 30, 30) give right 70 and bottom 40, so (0, 0, 70, 40).
void GameControl::GrowRect(const math::Rect& rect) {
  const float x = static_cast<float>(rect.x), y = static_cast<float>(rect.y);
  const float w = static_cast<float>(rect.width), h = static_cast<float>(rect.height);
  if (!mHasRect) {
    mRect[0] = x;
    mRect[1] = y;
    mRect[2] = w;
    mRect[3] = h;
    mHasRect = true;
    return;
  }
  const float left = std::min(mRect[0], x), top = std::min(mRect[1], y);
  const float right = std::max(mRect[0] + mRect[2], x + w), bottom = std::max(mRect[1] + mRect[3], y + h);
  mRect[0] = left;
  mRect[1] = top;
  mRect[2] = right - left;
  mRect[3] = bottom - top;
}

void GameControl::CenterParts() {
  // The centre is floored to whole pixels: (0, 0, 70, 41) gives (35, 20). Each part is shifted
  // back by the same amount, so it stays where it was drawn.
  const float cx = std::floor(mRect[0] + mRect[2] / 2.0f);
  const float cy = std::floor(mRect[1] + mRect[3] / 2.0f);
  SetPosition({cx, cy, 0.0f});
  for (const std::unique_ptr<layer::ImageLayer>& part : mParts) {
    if (!part) continue;
    AddChild(part.get());
    const math::Vector3& at = part->GetPosition();
    part->SetPosition({at.x - cx, at.y - cy, at.z});
  }
}

}  // namespace gui

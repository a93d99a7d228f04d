/*
 * Builds a row of tab layers from the layout's lit and unlit tab pictures and keeps one tab
 * selected. The constructor lays the tabs out and selects tab 0. select sets each tab's pictures,
 * font and raised scale at once, while onMouseMove records hover and update turns hover into the
 * lit picture and the shared grow-and-shrink scale. click and onMouseMove both go through hitTest,
 * which measures the lit picture's size about each tab's root, the middle of its bottom edge.
 */
#include "Src/td/hud/select/HUDTabControl.h"

#include "Core/Base/ImageInfo.h"
#include "Core/Base/LogStatement.h"
#include "Core/File/ImageContainer.h"
#include "Core/Render/DrawTextParam.h"
#include "Core/Render/Image.h"
#include "Core/Render/TextFormat.h"
#include "Src/td/data/LocalStrings.h"
#include "Src/td/draw/sprites/TDImageSource.h"
#include "Src/td/hud/HUDBoard.h"

namespace {

constexpr const wchar_t* kActive = L"tabs/up_button_ac";
constexpr const wchar_t* kInactive = L"tabs/up_button_in";
constexpr float kLabelWidth = 211.0f;
constexpr float kLabelDrop = 15.0f;  // the label sits a little below the picture's middle
constexpr float kSelectedScale = 1.2f;

std::unique_ptr<layer::ImageLayer> picture(file::ImageContainer* layout, const wchar_t* name) {
  auto layer = std::make_unique<layer::ImageLayer>();
  if (layout) layer->SetImage(createImage(name, layout));
  return layer;
}

float widthOf(const layer::ImageLayer& layer) {
  return layer.GetImage() ? static_cast<float>(layer.GetImage()->GetWidth()) : 0.0f;
}
float heightOf(const layer::ImageLayer& layer) {
  return layer.GetImage() ? static_cast<float>(layer.GetImage()->GetHeight()) : 0.0f;
}

}  // namespace

HUDTabControl::HUDTabControl(HUDBoard& board, file::ImageContainer* layout, const std::vector<std::wstring>& keys,
                             const std::vector<bool>& enabled)
    : mBoard(&board) {
  const base::ImageInfo* place = layout ? layout->FindImage(kActive) : nullptr;
  if (!place || !layout->FindImage(kInactive)) {
    QS_LOG(L"%s(0): the tab pictures are missing from the layout; the tabs show none\n") << kActive;
  }
  // The row's baseline is the bottom edge of the lit picture's layout place; without that picture
  // every tab sits at y 0.
  const float y = place ? static_cast<float>(place->rect.y) + static_cast<float>(place->rect.height) : 0.0f;
  float x = kFirstX;
  mTabs.reserve(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    Tab tab;
    // Flags past the end of `enabled` count as enabled: with three keys and {true, false}, tab 2
    // is enabled.
    tab.enabled = i >= enabled.size() || enabled[i];
    tab.root = std::make_unique<layer::Layer>();
    tab.pictures = std::make_unique<layer::Layer>();
    tab.inactive = picture(layout, kInactive);
    tab.active = picture(layout, kActive);
    tab.width = widthOf(*tab.active);
    tab.height = heightOf(*tab.active);
    tab.label = std::make_unique<layer::TextLayer>(board.fontHandle(HUDBoard::kMain42_1),
                                                   LocalStrings::instance().get(keys[i]), kLabelWidth, 0.0f,
                                                   render::kTextAlignCentre, false);
    tab.label->SetAlign(render::DrawTextParam::AlignCentre, render::DrawTextParam::AlignCentre);
    tab.label->SetPosition(tab.width / 2.0f, tab.height / 2.0f + kLabelDrop);
    // Bottom to top: unlit, lit, label.
    tab.pictures->AddChild(tab.inactive.get());
    tab.pictures->AddChild(tab.active.get());
    tab.pictures->AddChild(tab.label.get());
    // Moving the pictures left by half the unlit width and up by its whole height puts the root at
    // the middle of the bottom edge, which hitTest and the scale both use as their centre.
    tab.pictures->SetPosition(-widthOf(*tab.inactive) / 2.0f, -heightOf(*tab.inactive));
    tab.root->AddChild(tab.pictures.get());
    tab.root->SetPosition(x, y);
    tab.root->SetVisible(tab.enabled);
    mContainer.AddChild(tab.root.get());
    // Only enabled tabs advance x, so a disabled tab shares its place with the next one. With tabs
    // 0 and 2 enabled and tab 1 disabled, tab 0 stands at 336 and tabs 1 and 2 both stand at 526.
    if (tab.enabled) x += kStep;
    mTabs.push_back(std::move(tab));
  }
  if (board.rootLayer) board.rootLayer->AddChild(&mContainer);
  select(0);
}

HUDTabControl::~HUDTabControl() = default;

void HUDTabControl::select(int index) {
  // Selection ignores the enabled flag, so a disabled tab can be chosen here.
  if (index < 0 || index >= count()) return;
  mSelected = index;
  for (int i = 0; i < count(); ++i) {
    Tab& tab = mTabs[static_cast<std::size_t>(i)];
    const bool chosen = i == index;
    tab.selected = chosen;
    if (chosen) {
      mContainer.AddChild(tab.root.get());  // on top of the others
      // The selected tab jumps to 1.2 at once. Tabs losing the selection keep their scale here,
      // and update shrinks them by 1.0 per second, so from 1.2 they are back at 1.0 after 0.2 s.
      tab.scale = kSelectedScale;
      tab.root->SetScale(tab.scale, tab.scale);
    } else {
      // Hover is dropped so that a tab losing the selection starts shrinking instead of staying
      // lit under a pointer that has not moved.
      tab.hovered = false;
    }
    tab.label->SetFont(mBoard->fontHandle(chosen ? HUDBoard::kMain42_1 : HUDBoard::kMain42_2));
    tab.active->SetVisible(chosen);
    tab.inactive->SetVisible(!chosen);
  }
}

bool HUDTabControl::hitTest(int index, int x, int y) const {
  if (index < 0 || index >= count()) return false;
  const Tab& tab = mTabs[static_cast<std::size_t>(index)];
  if (!tab.enabled) return false;
  const math::Vector3& at = tab.root->GetPosition();
  const float px = static_cast<float>(x);
  const float py = static_cast<float>(y);
  // The comparisons are strict, and a tab without a picture has zero width, so no point passes
  // both x bounds. Example: a root at (336, 100) with a 200 by 60 picture takes x from 236 to 436
  // and y from 40 to 100, ends excluded.
  return px > at.x - tab.width / 2.0f && px < at.x + tab.width / 2.0f && py > at.y - tab.height && py < at.y;
}

int HUDTabControl::click(int x, int y) {
  for (int i = 0; i < count(); ++i) {
    // hitTest rejects disabled tabs, so a press on a place shared with a disabled tab reaches the
    // enabled one. Clicking the selected tab reselects it and still returns its index.
    if (hitTest(i, x, y)) {
      select(i);
      return i;
    }
  }
  return -1;
}

void HUDTabControl::onMouseMove(int x, int y) {
  for (int i = 0; i < count(); ++i) {
    Tab& tab = mTabs[static_cast<std::size_t>(i)];
    // The selected tab's hover flag is left alone, because update ignores it while the tab is
    // selected.
    if (!tab.selected) tab.hovered = hitTest(i, x, y);
  }
}

void HUDTabControl::update(float dt) {
  for (Tab& tab : mTabs) {
    if (!tab.selected) {
      tab.active->SetVisible(tab.hovered);
      tab.inactive->SetVisible(!tab.hovered);
      // Example: a hovered tab at 1.0 with dt 0.1 goes to 1.05. A hovered tab above 1.1 drops
      // straight to 1.1 because of the min.
      tab.scale = hudHoverScale(tab.scale, tab.hovered, dt);
    }
    // Only a change moves the transforms and boxes on.
    if (tab.root->GetScale().x != tab.scale) tab.root->SetScale(tab.scale, tab.scale);
  }
}

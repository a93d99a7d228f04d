/*
 * Implements the base HUD window and its number formatting helpers. A layout container is read
 * into three sets. The images listed at its root become frames sorted by layer index, those under
 * "button" become buttons named by file title, and those under "text" become rectangles keyed by
 * file title that setText values are drawn into. draw paints frames, visible buttons and texts in
 * that order, all scaled about the HUD centre, and click returns the name of the first visible
 * button hit.
 */
#include "Src/td/hud/HUDWindow.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "Core/Base/Encoding.h"
#include "Core/Base/FormatSpec.h"
#include "Core/Base/ImageInfo.h"
#include "Core/Base/LogStatement.h"
#include "Core/Base/Path.h"
#include "Core/File/FileManager.h"
#include "Core/File/ImageContainer.h"
#include "Core/Math/Transform2D.h"
#include "Core/Render/BMFont.h"
#include "Core/Render/Graphics.h"
#include "Core/Render/TextFormat.h"
#include "Src/td/draw/sprites/TDImageSource.h"

std::wstring hudInt(int value) {
  base::ValueFormat format(0, 0);
  format << value;
  return format.Str();
}

void hudInt(int value, std::wstring& text) {
  // 16 chars hold any int, whose longest form "-2147483648" is 11. The characters are only digits
  // and '-', so copying each char widens it unchanged.
  char digits[16];
  const char* end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
  // Widened here: assigning from narrow characters would go through a temporary string.
  wchar_t wide[16];
  const wchar_t* wideEnd = std::copy(static_cast<const char*>(digits), end, wide);
  const auto count = static_cast<std::size_t>(wideEnd - wide);
  // Room for the longest int once, so that a number that grows a digit does not allocate.
  text.reserve(sizeof "-2147483648" - 1);
  text.assign(wide, count);
}

std::wstring hudFloat(float value) {
  base::ValueFormat format(0, 0);
  format << value;
  return format.Str();
}

HUDWindow::HUDWindow(HUDBoard& board) : mFont(board.fontHandle(HUDBoard::kMain42_3)), mBoard(&board) {}

// The container is dropped right after loading; the frames, buttons and text rectangles built from
// it stay.
HUDWindow::HUDWindow(HUDBoard& board, const std::wstring& layout) : HUDWindow(board) {
  loadLayout(layout);
  dropLayout();
}

HUDWindow::~HUDWindow() = default;

void HUDWindow::dropLayout() { mLayout.reset(); }

render::Font* HUDWindow::windowFont() const { return mFont.As<render::BMFont>(); }

void HUDWindow::loadLayout(const std::wstring& name) {
  std::unique_ptr<file::ImageContainer> layout = file::FileManager::Instance()->OpenImageContainer(name);
  if (!layout) {
    QS_LOG(L"%s(0): the window layout does not open\n") << name;
    return;
  }
  std::vector<std::wstring> names;
  layout->FindFiles(L"", false, names, false);
  std::vector<std::unique_ptr<TDFrameEntry>> frames;
  for (const std::wstring& layer : names) {
    const base::ImageInfo* info = layout->FindImage(layer);
    if (!info) continue;
    auto frame = std::make_unique<TDFrameEntry>(createImage(layer, layout.get()), layer, info->rect);
    frame->layerOrder = info->index;
    frames.push_back(std::move(frame));
  }
  // The sort is stable, so layers with equal indexes keep the order the container listed them in;
  // the sorted frames follow any frames already held.
  std::stable_sort(frames.begin(), frames.end(),
                   [](const auto& a, const auto& b) { return a->layerOrder < b->layerOrder; });
  for (auto& frame : frames) mFrames.push_back(std::move(frame));

  names.clear();
  layout->FindFiles(L"button", true, names, false);
  for (const std::wstring& layer : names) {
    const base::ImageInfo* info = layout->FindImage(layer);
    if (!info) continue;
    mButtons.push_back(
        std::make_unique<TDButtonFrame>(createImage(layer, layout.get()), base::GetFileTitle(layer), info->rect));
  }

  names.clear();
  layout->FindFiles(L"text", false, names, false);
  for (const std::wstring& layer : names) {
    const base::ImageInfo* info = layout->FindImage(layer);
    if (!info) continue;
    // Keyed by file title, so two text layers with the same title keep only the later rectangle.
    mTextRects[base::GetFileTitle(layer)] = std::make_unique<TDFrameEntry>(nullptr, layer, info->rect);
  }
  // Kept until dropLayout, so callers can still query the container.
  mLayout = std::move(layout);
}

void HUDWindow::drawFrame(render::Graphics& graphics, const TDFrameEntry& frame) const {
  if (!frame.image) return;
  math::Transform2D transform;
  // Moving by the position less the HUD centre, scaling, then moving back scales about the HUD
  // centre. At scale 0.5 a frame 100 pixels right of the centre ends 50 pixels to its right.
  transform.Translate(static_cast<float>(frame.rect.x) + offsetX - kHudCentreX,
                      static_cast<float>(frame.rect.y) + offsetY - kHudCentreY);
  transform.Scale(scale, scale);
  transform.Translate(kHudCentreX, kHudCentreY);
  graphics.DrawImage(frame.image).Transform(transform);
}

void HUDWindow::draw(render::Graphics& graphics) {
  for (const auto& frame : mFrames) {
    if (frame->visible) drawFrame(graphics, *frame);
  }
  for (const auto& button : mButtons) {
    if (button->visible) button->draw(graphics, scale);
  }
  // Texts are drawn in the order their keys were first set.
  for (const auto& [key, value] : mTexts) drawText(graphics, key, value);
}

void HUDWindow::drawText(render::Graphics& graphics, std::wstring_view key, std::wstring_view value) {
  // The "caption" and "levelResult" texts use the large kMain80 font; a missing rectangle or font,
  // or an empty value, draws nothing.
  render::Font* font = (key == L"caption" || key == L"levelResult") ? board().font(HUDBoard::kMain80) : windowFont();
  const auto found = mTextRects.find(key);
  if (found == mTextRects.end() || !font || value.empty()) return;
  const math::Rect& rect = found->second->rect;
  const float x = windowX(static_cast<float>(rect.x) + static_cast<float>(rect.width) / 2.0f);
  const float y = windowY(static_cast<float>(rect.y) + static_cast<float>(rect.height) / 2.0f);
  render::Font* saved = std::exchange(graphics.font, font);
  {
    // Scaled about the origin after the move: the move is taken back by the scale.
    const float s = scale != 0.0f ? scale : 1.0f;
    auto param = graphics.DrawTextBox(value, static_cast<float>(rect.width), 0.0f, render::kTextAlignCentre, false)
                     .Translate({x / s, y / s})
                     .Scale(s);
    param->alignX = render::DrawTextParam::AlignCentre;
    param->alignY = render::DrawTextParam::AlignCentre;
  }
  graphics.font = saved;
}

void HUDWindow::update(float dt) {
  clock += dt;
  for (const auto& button : mButtons) button->updateHover(dt);
}

void HUDWindow::onMouseMove(int x, int y) {
  pointerX = static_cast<float>(x);
  pointerY = static_cast<float>(y);
  for (const auto& button : mButtons) button->hitTest(x, y);
}

int HUDWindow::hitTest(int x, int y) {
  // Hidden buttons count here, unlike in click; -1 means no button holds the point.
  for (std::size_t i = 0; i < mButtons.size(); ++i) {
    if (hudRectHolds(mButtons[i]->rect, x, y)) return static_cast<int>(i);
  }
  return -1;
}

std::string HUDWindow::click(int x, int y) {
  for (const auto& button : mButtons) {
    if (button->visible && hudRectHolds(button->rect, x, y)) {
      board().play("simple");
      return base::WideToUtf8(button->name);
    }
  }
  return {};
}

void HUDWindow::setText(const std::wstring& key, const std::wstring& value) {
  // A key already present keeps its place, and so its drawing order.
  for (auto& [k, v] : mTexts) {
    if (k == key) {
      v = value;
      return;
    }
  }
  mTexts.emplace_back(key, value);
}

void HUDWindow::setFrameVisible(const std::wstring& name, bool visible) {
  for (const auto& frame : mFrames) {
    // Every frame of that name changes, not just the first.
    if (frame->name == name) frame->visible = visible ? 1 : 0;
  }
}

TDButtonFrame* HUDWindow::findButton(const std::wstring& name) const {
  for (const auto& button : mButtons) {
    if (button->name == name) return button.get();
  }
  return nullptr;
}

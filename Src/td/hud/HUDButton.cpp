/*
 * Builds the HUD's free-standing buttons and runs them. The base keeps the label font and the
 * board. The over button takes its place, label box and two pictures from a layout's "button"
 * group, grows while hovered and shows its over picture while pressed. The owning window forwards
 * pointer events, whose hitTest results set hovered and pressed, and update and draw then read
 * those flags.
 */
#include "Src/td/hud/HUDButton.h"

#include <algorithm>
#include <utility>

#include "Core/Base/ImageInfo.h"
#include "Core/Base/LogStatement.h"
#include "Core/Base/Path.h"
#include "Core/File/ImageContainer.h"
#include "Core/Render/BMFont.h"
#include "Core/Render/Graphics.h"
#include "Core/Render/TextFormat.h"
#include "Src/td/draw/sprites/TDImageSource.h"
#include "Src/td/hud/HUDBoard.h"
#include "Src/td/hud/HUDWindow.h"

namespace {

// Strips spaces and tabs at both ends; an empty or all-blank text gives an empty string, e.g. L"
// b2_play\t" gives L"b2_play".
std::wstring trimBlanks(const std::wstring& text) {
  const auto first = text.find_first_not_of(L" \t");
  if (first == std::wstring::npos) return {};
  const auto last = text.find_last_not_of(L" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

// The label font starts as the board's kMain32_1 handle; owners may replace it afterwards.
HUDButton::HUDButton(HUDBoard& board) : font(board.fontHandle(HUDBoard::kMain32_1)), mBoard(&board) {}

HUDButton::~HUDButton() = default;

// Example: from 1.0 with dt 0.1, hovered gives 1.05; from 1.05 unhovered, 0.95 is raised back to
// 1.0.
float hudHoverStep(float scale, bool hovered, float dt) {
  return hovered ? std::min(scale + dt * 0.5f, 1.1f) : std::max(scale - dt, 1.0f);
}

HUDButtonOver::Spec HUDButtonOver::parseSpec(const std::wstring& spec) {
  Spec parsed;
  const std::wstring trimmed = trimBlanks(spec);
  int piece = 0;
  std::size_t start = 0;
  // Only the first two non-empty pieces are kept, and `<=` lets the piece after the last '_' be
  // read. Example: "b2__play_x" gives style "b2" and name "play"; "_play" gives style "play" and
  // an empty name.
  while (start <= trimmed.size() && piece < 2) {
    std::size_t end = trimmed.find(L'_', start);
    if (end == std::wstring::npos) end = trimmed.size();
    std::wstring part = trimBlanks(trimmed.substr(start, end - start));
    if (!part.empty()) {
      (piece == 0 ? parsed.style : parsed.name) = std::move(part);
      ++piece;
    }
    start = end + 1;
  }
  return parsed;
}

HUDButtonOver::HUDButtonOver(HUDBoard& board, file::ImageContainer& layout, const std::wstring& spec)
    : HUDButton(board) {
  visible = true;
  const Spec parsed = parseSpec(spec);
  name = parsed.name;
  // The group uses the spec as given, untrimmed, while the pictures use the parsed style.
  const std::wstring group = L"button/" + spec;
  math::Rect pos;
  if (const base::ImageInfo* info = layout.FindImage(group + L"/pos")) {
    pos = info->rect;
  } else {
    QS_LOG(L"%s(0): the button %s has no \"pos\" layer\n") << layout.GetPath() << spec;
  }
  if (const base::ImageInfo* info = layout.FindImage(group + L"/label")) {
    hasLabel = true;
    labelRect = info->rect;
  }
  // Both frames share the "pos" rectangle, which is an empty rectangle when "pos" is missing. A
  // missing picture keeps its rect and name but no image, so draw skips it. Example: style "b2"
  // reads "button/b2_normal" and "button/b2_over".
  auto picture = [&](const wchar_t* suffix, TDFrameEntry& frame) {
    const std::wstring layer = L"button/" + parsed.style + suffix;
    frame.rect = pos;
    frame.name = base::GetFileTitle(layer);
    if (!layout.FindImage(layer)) {
      QS_LOG(L"%s(0): the button style has no layer %s\n") << layout.GetPath() << layer;
      return;
    }
    frame.setOwnedImage(createImage(layer, &layout));
  };
  picture(L"_normal", mNormal);
  picture(L"_over", mOver);
}

HUDButtonOver::~HUDButtonOver() = default;

void HUDButtonOver::draw(render::Graphics& graphics) {
  if (!visible) return;
  const TDFrameEntry& frame = shownFrame();
  if (frame.image) {
    const float x = static_cast<float>(frame.rect.x) + static_cast<float>(frame.rect.width) / 2.0f + offsetX;
    const float y = static_cast<float>(frame.rect.y) + static_cast<float>(frame.rect.height) / 2.0f;
    // The position is divided by the scale that follows, so the picture's centre lands on (x, y)
    // while only its size grows.
    auto param = graphics.DrawImage(frame.image).Translate({x / scale, y / scale}).Scale(scale);
    param->alignX = render::DrawImageParam::AlignCentre;
    param->alignY = render::DrawImageParam::AlignCentre;
  }
  graphics.SetColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
  // When the handle gives no BMFont, the graphics' current font stays and is used for the label.
  if (auto* labelFont = font.As<render::BMFont>()) graphics.font = labelFont;
  if (hasLabel && !label.empty() && graphics.font) {
    const float x = static_cast<float>(labelRect.x) + static_cast<float>(labelRect.width) / 2.0f + offsetX;
    const float y = static_cast<float>(labelRect.y) + static_cast<float>(labelRect.height) / 2.0f;
    auto param = graphics.DrawText(label).Translate({x / scale, y / scale}).Scale(scale);
    param->alignX = render::DrawTextParam::AlignCentre;
    param->alignY = render::DrawTextParam::AlignCentre;
  }
}

void HUDButtonOver::update(float dt) {
  clock += dt;
  scale = hudHoverStep(scale, hovered != 0, dt);
}

bool HUDButtonOver::hitTest(int x, int y) {
  if (!visible) return false;
  math::Rect rect = shownFrame().rect;
  return hudRectHolds(rect, static_cast<long long>(x) - static_cast<long long>(offsetX), y);
}

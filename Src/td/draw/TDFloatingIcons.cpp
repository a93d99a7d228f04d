/*
 * Keeps short-lived floating icons, each owned by a unique_ptr: add creates one, update ages,
 * moves and culls them, and draw renders each icon's picture and text. Icons culled by update go
 * to a spare list of up to 64. add takes from that list first and keeps the old text's storage, so
 * reused icons do not grow their strings again. The constructor looks up the two pictures and the
 * font once. add picks the picture by kind, so icons of any other kind draw only their text.
 */
#include "Src/td/draw/TDFloatingIcons.h"

#include <cwchar>
#include <iterator>
#include <utility>

#include "Core/Render/BMFont.h"
#include "Core/Render/Graphics.h"
#include "Core/Resource/ResourceManager.h"
#include "Src/td/draw/sprites/TDFrameEntry.h"
#include "Src/td/draw/sprites/TDResources.h"

// Each lookup is skipped when its registry does not exist yet. The pictures or the font then stay
// empty, and icons draw without them.
TDFloatingIcons::TDFloatingIcons() {
  if (TDResources* resources = TDResources::Existing()) {
    if (const TDFrameEntry* frame = resources->findFrame(L"td/ui", L"ui/immune", "")) mImmune = frame->image;
    if (const TDFrameEntry* frame = resources->findFrame(L"td/ui", L"ui/money", "")) mMoney = frame->image;
  }
  if (resource::ResourceManager::Existing())
    mFont = resource::ResourceManager::Get<render::BMFont>(L"td/data/fonts/main_32_2");
}

TDFloatingIcons::~TDFloatingIcons() = default;

namespace {
// Caps the spare pool. Icons that die while 64 spares already wait are destroyed during the
// compaction or by the final resize.
constexpr std::size_t kMaxSpare = 64;
}  // namespace

void TDFloatingIcons::Icon::setAmount(const wchar_t* prefix, int amount) {
  wchar_t digits[16];
  // swprintf returns the count it wrote, or a negative value on failure, in which case only the
  // prefix is kept. With prefix L"+ " and amount 25 the text is "+ 25".
  const int length = std::swprintf(digits, std::size(digits), L"%d", amount);
  text.assign(prefix);
  if (length > 0) text.append(digits, static_cast<std::size_t>(length));
}

TDFloatingIcons::Icon& TDFloatingIcons::add(float x, float y, int kind) {
  std::unique_ptr<Icon> icon;
  if (mSpare.empty()) {
    icon = std::make_unique<Icon>();
  } else {
    icon = std::move(mSpare.back());
    mSpare.pop_back();
    // The string is moved out before the icon is reset to its defaults and then moved back. The
    // reused icon starts with empty text but keeps that string's capacity.
    std::wstring text = std::move(icon->text);
    text.clear();
    *icon = Icon{};
    icon->text = std::move(text);
  }
  icon->x = x;
  icon->y = y;
  icon->kind = kind;
  // Kinds other than kImmune and kMoney get no picture.
  icon->picture = kind == kImmune ? mImmune : kind == kMoney ? mMoney : nullptr;
  mIcons.push_back(std::move(icon));
  ++mAdded;
  // The reference is to the heap Icon, so later push_backs that grow mIcons do not move it. It
  // lasts until update recycles the icon or clear frees it.
  return *mIcons.back();
}

void TDFloatingIcons::update(float dt) {
  for (const auto& icon : mIcons) {
    if (!icon->alive) continue;
    icon->age += dt;
    icon->x += dt * icon->velocityX * kRise;
    icon->y += dt * icon->velocityY * kRise;
    // The icon dies once its age reaches its life. With kLife 0.75 and a dt of 0.016, 46 steps
    // give an age of 0.736 and the 47th gives 0.752, which ends it.
    icon->alive = icon->life > icon->age ? 1 : 0;
  }
  std::size_t kept = 0;
  // Stable compaction: each living icon shifts down to index kept. Dead ones are moved to the
  // spare pool while it holds fewer than 64.
  for (std::size_t i = 0; i < mIcons.size(); ++i) {
    if (mIcons[i]->alive) {
      if (kept != i) mIcons[kept] = std::move(mIcons[i]);
      ++kept;
    } else if (mSpare.size() < kMaxSpare) {
      if (mSpare.capacity() == 0) mSpare.reserve(kMaxSpare);
      mSpare.push_back(std::move(mIcons[i]));
    }
  }
  mIcons.resize(kept);
}

void TDFloatingIcons::draw(render::Graphics& graphics) {
  auto* font = mFont.As<render::BMFont>();
  render::Font* saved = graphics.font;
  // This font is used only while drawing the icons, and the caller's font is put back at the end.
  // Text is skipped when neither font is set.
  if (font && font->IsLoaded()) graphics.font = font;
  for (const auto& icon : mIcons) {
    graphics.SetColorRGBA(1.0f, 1.0f, 1.0f, icon->alpha());
    if (icon->picture) {
      auto param = graphics.DrawImage(icon->picture).Translate({icon->x, icon->y});
      param->alignX = render::DrawImageParam::AlignCentre;
      param->alignY = render::DrawImageParam::AlignCentre;
    }
    // The text starts 14 pixels right of the icon, at three quarters size. An icon at (100, 200)
    // translates to (152, 266.67), and the 0.75 scale brings that to (114, 200).
    if (!icon->text.empty() && graphics.font) {
      // Scaled about the origin after the move: the move is taken back by the scale.
      auto param = graphics.DrawText(icon->text).Translate({(icon->x + 14.0f) / 0.75f, icon->y / 0.75f}).Scale(0.75f);
      param->alignX = render::DrawTextParam::AlignStart;
      param->alignY = render::DrawTextParam::AlignCentre;
    }
    // Reset to opaque white so the last icon's fade does not carry into what the caller draws
    // next.
    graphics.SetColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
  }
  graphics.font = saved;
}

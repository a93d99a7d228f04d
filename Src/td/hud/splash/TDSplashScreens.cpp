/*
 * Runs the splash sequence. The constructor gets the logo names through readNames and loads each
 * picture. update advances the current logo and closes the window after the last one, and click
 * skips the current logo. draw shows the current logo, the black fade over it and the localized
 * skip hint. mCurrent indexes mLogos, and when it equals mLogos.size() every logo is over.
 */
#include "Src/td/hud/splash/TDSplashScreens.h"

#include <utility>

#include "Core/Base/Encoding.h"
#include "Core/Base/LogStatement.h"
#include "Core/Base/TextFile.h"
#include "Core/Base/Tokenizer.h"
#include "Core/Math/RectF.h"
#include "Core/Render/DrawImageParam.h"
#include "Core/Render/DrawTextParam.h"
#include "Core/Render/Graphics.h"
#include "Core/Render/RenderState.h"
#include "Src/td/data/LocalStrings.h"
#include "Src/td/draw/sprites/TDImageSource.h"
#include "Src/td/TDPorts.h"

namespace {

constexpr float kDesignWidth = 1024.0f;
constexpr float kDesignHeight = 768.0f;

}  // namespace

TDSplashScreens::TDSplashScreens(HUDBoard& board, std::function<void()> whenClosed)
    : HUDWindow(board), mWhenClosed(std::move(whenClosed)) {
  for (const std::wstring& name : readNames(kList)) {
    auto logo = std::make_unique<SplashLogo>();
    logo->image = createImage(kFolder + name);
    // A logo without its picture would show only black and the hint.
    if (!logo->image) {
      QS_LOG(L"%s(0): the logo picture %s%s cannot be made; the logo is left out\n") << kList << kFolder << name;
      continue;
    }
    mLogos.push_back(std::move(logo));
  }
  // An empty hint text makes draw leave the hint out.
  mSkipText = LocalStrings::instance().get(L"splash_skip");
  // The menu music starts only when the board has a sound player.
  if (board.sounds) board.sounds->playMusic(kMusic);
}

TDSplashScreens::~TDSplashScreens() = default;

std::vector<std::wstring> TDSplashScreens::readNames(const std::wstring& path) {
  std::vector<std::wstring> names;
  // The tokenizer skips empty lines, but fields inside a line keep their empty entries, so an
  // empty first field still counts as a field.
  base::Tokenizer lines(base::ReadTextFile(path), '\n', /*skipEmpty=*/true);
  std::string line;
  std::string field;
  std::string name;
  while (lines.Next(&line)) {
    // Every blank in the line is removed, not just the outer ones, so a name can never contain a
    // space.
    line = base::RemoveChar(line, ' ');
    base::Trim(line);
    base::Tokenizer fields(line, ';', /*skipEmpty=*/false);
    // The first field is discarded, and a line with fewer than two fields adds no names.
    if (!fields.Next() || !fields.Next(&field)) continue;
    base::Tokenizer list(field, ',', /*skipEmpty=*/false);
    while (list.Next(&name)) {
      // This drops a carriage return left on a name by CRLF line ends.
      if (!name.empty() && name.back() == '\r') name.pop_back();
      // The check comes before the push, so exactly kMaxLogos names are returned and the next name
      // triggers the log.
      if (names.size() == kMaxLogos) {
        QS_LOG(L"%s(0): more than %d logos; the rest are ignored\n") << path << static_cast<int>(kMaxLogos);
        return names;
      }
      names.push_back(base::ToWide(name, base::EncodingUtf8));
    }
  }
  return names;
}

void TDSplashScreens::draw(render::Graphics& graphics) {
  // Nothing is drawn once every logo is over or skipped.
  if (mCurrent >= mLogos.size()) return;
  const SplashLogo& logo = *mLogos[mCurrent];
  // The display fitting keeps the design frame centred on the screen, however wide the
  // screen is: the middle of what is visible is always the frame's.
  const float centreX = kDesignWidth / 2.0f;
  {
    auto param = graphics.DrawImage(logo.image.get()).Translate({centreX, kLogoY});
    param->alignX = render::DrawImageParam::AlignCentre;
    param->alignY = render::DrawImageParam::AlignCentre;
  }
  if (logo.phase == SplashLogo::kFadingIn || logo.phase == SplashLogo::kFadingOut) {
    // Only the fading phases cover the whole design frame in black, using blackAlpha as its
    // opacity.
    graphics.SetBlendMode(render::BlendAlpha);
    graphics.SetColorRGBA(0.0f, 0.0f, 0.0f, logo.blackAlpha());
    graphics.FillRect({0.0f, 0.0f, kDesignWidth, kDesignHeight});
  }
  // The colour goes back to opaque white so the hint is not tinted by the black overlay.
  graphics.SetColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
  render::Font* font = board().font(HUDBoard::kMain42_3);
  if (!font || mSkipText.empty()) return;
  // The graphics font is swapped for the hint and restored afterwards, so later drawing keeps its
  // own font.
  render::Font* saved = std::exchange(graphics.font, font);
  {
    auto param = graphics.DrawText(mSkipText).Translate({centreX, kTextY});
    param->alignX = render::DrawTextParam::AlignCentre;
    param->alignY = render::DrawTextParam::AlignCentre;
  }
  graphics.font = saved;
}

void TDSplashScreens::update(float dt) {
  if (!open) return;
  clock += dt;
  // With no logos left, or none loaded, the window closes on this update.
  if (mCurrent >= mLogos.size()) {
    open = false;
    return;
  }
  SplashLogo& logo = *mLogos[mCurrent];
  logo.advance(dt);
  // A finished logo moves the index on, and reaching the end closes the window.
  if (logo.done() && ++mCurrent == mLogos.size()) open = false;
}

void TDSplashScreens::onClosed() {
  if (mWhenClosed) mWhenClosed();
}

std::string TDSplashScreens::click(int x, int y) {
  (void)x;
  (void)y;
  // A click after the end leaves the index alone, so every later click still returns "done".
  if (mCurrent < mLogos.size()) ++mCurrent;
  return mCurrent == mLogos.size() ? "done" : std::string();
}

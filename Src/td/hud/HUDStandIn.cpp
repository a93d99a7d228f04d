/*
 * Builds simple panel screens in code rather than from a layout. The constructor opens the
 * "td/data/stub" pictures and adds a panel frame, a row of plates and a row of named buttons. It
 * registers each text's rectangle with addText before setting its value. The static factories pick
 * each screen's caption, button names and extra texts. Texts and buttons then go through the base
 * window's drawing, hitTest and click.
 */
#include "Src/td/hud/HUDStandIn.h"

#include "Core/Base/Encoding.h"
#include "Core/Base/Formatter.h"
#include "Core/Base/LogStatement.h"
#include "Core/File/FileManager.h"
#include "Core/File/ImageContainer.h"
#include "Src/td/LocalStrings.h"
#include "Src/td/TDImageSource.h"
#include "Src/td/TDMap.h"
#include "Src/td/TDProfile.h"
#include "Src/td/TDWaves.h"

namespace {

constexpr const wchar_t* kStub = L"td/data/stub";
constexpr math::Rect kPanel{132, 184, 760, 400};
constexpr int kButtonWidth = 140;
constexpr int kButtonHeight = 44;
constexpr int kButtonGap = 10;
constexpr int kButtonRow = 500;
constexpr int kPlateRow = 300;
constexpr int kMaxLevels = 20;

}  // namespace

math::Rect HUDStandIn::buttonRect(int index, int count) {
  // The row is centred near x = 512. Example: three buttons give left = 512 - 3 x 150 / 2 = 287,
  // so they sit at 287, 437 and 587.
  const int left = 512 - count * (kButtonWidth + kButtonGap) / 2;
  return {left + index * (kButtonWidth + kButtonGap), kButtonRow, kButtonWidth, kButtonHeight};
}

math::Rect HUDStandIn::plateRect(int index, int count) {
  // Two plates are large; more (levels) are small squares.
  const int width = count <= 2 ? 200 : 40;
  const int height = count <= 2 ? 120 : 40;
  const int gap = count <= 2 ? 100 : 8;
  // Only the gaps between plates, not one after the last, count toward the centring on x = 512.
  // Example: two 200-wide plates with a 100 gap give left = 512 - (600 - 100) / 2 = 262, then 562.
  const int left = 512 - (count * (width + gap) - gap) / 2;
  return {left + index * (width + gap), kPlateRow, width, height};
}

std::wstring HUDStandIn::levelFile(int episode, int level) {
  base::Formatter name(L"td/level_%02d_%02d.xml");
  // Both indexes are written counted from 1 and padded to two digits: episode 0, level 4 gives
  // "td/level_01_05.xml".
  name << episode + 1 << level + 1;
  name.Flush();
  return name.Str();
}

HUDStandIn::HUDStandIn(HUDBoard& board, const std::string& caption, const std::vector<std::string>& buttons,
                       int plates)
    : HUDWindow(board), mCaption(caption), mPlates(plates) {
  // Labels fit their buttons in the smaller font; the caption has its own.
  setFont(board.fontHandle(HUDBoard::kMain32_2));
  // When the container does not open, every picture is null. The frames are still made, and
  // drawFrame skips those without an image.
  std::unique_ptr<file::ImageContainer> stub = file::FileManager::Instance()->OpenImageContainer(kStub);
  if (!stub) QS_LOG(L"%s(0): the stand-in pictures do not open\n") << kStub;
  auto picture = [&](const wchar_t* name) { return stub ? createImage(name, stub.get()) : nullptr; };
  // The panel goes in first so that the plates drawn after it lie over it.
  mFrames.push_back(std::make_unique<TDFrameEntry>(picture(L"panel"), L"panel", kPanel));
  for (int i = 0; i < plates; ++i) {
    mFrames.push_back(std::make_unique<TDFrameEntry>(picture(L"button"), L"plate", plateRect(i, plates)));
    // Each plate shows its number counted from 1, under the key "plate" plus its index.
    addText(L"plate" + hudInt(i), plateRect(i, plates), hudInt(i + 1));
  }
  const int count = static_cast<int>(buttons.size());
  for (int i = 0; i < count; ++i) {
    const std::wstring name = base::Utf8ToWide(buttons[static_cast<std::size_t>(i)]);
    mButtons.push_back(std::make_unique<TDButtonFrame>(picture(L"button"), name, buttonRect(i, count)));
    // Button labels show the raw name, not a localised text, under the key "label_" plus the name.
    addText(L"label_" + name, buttonRect(i, count), name);
  }
  // The "caption" key makes drawText use the kMain80 font instead of the window's.
  addText(L"caption", {kPanel.x, kPanel.y + 10, kPanel.width, 80}, LocalStrings::instance().get(base::Utf8ToWide(caption)));
}

void HUDStandIn::addText(const std::wstring& key, const math::Rect& rect, const std::wstring& value) {
  // The rectangle has to be registered, because drawText skips any key without one; a repeated key
  // replaces both rectangle and value.
  mTextRects[key] = std::make_unique<TDFrameEntry>(nullptr, key, rect);
  setText(key, value);
}

int HUDStandIn::hitTest(int x, int y) {
  // With plates, the buttons never answer here; only click reaches them.
  if (mPlates == 0) return HUDWindow::hitTest(x, y);
  for (int i = 0; i < mPlates; ++i) {
    if (hudRectHolds(plateRect(i, mPlates), x, y)) return i;
  }
  return -1;
}

std::unique_ptr<HUDStandIn> HUDStandIn::ingameMenu(HUDBoard& board) {
  return std::make_unique<HUDStandIn>(board, "ingame_caption",
                                      std::vector<std::string>{"resume", "restart", "mmenu", "options", "levels"});
}

std::unique_ptr<HUDStandIn> HUDStandIn::result(HUDBoard& board, TDMap& map, bool won) {
  auto window = std::make_unique<HUDStandIn>(board, won ? "game_win" : "game_lose",
                                             std::vector<std::string>{"done", "restart", "menu"});
  // Saving happens as the window is built, so each call saves again.
  const TDMap::Outcome outcome = map.saveLevelResult();
  window->addText(L"stars", {kPanel.x, 300, kPanel.width, 50}, hudInt(outcome.stars));
  window->addText(L"score", {kPanel.x, 360, kPanel.width, 50}, hudInt(outcome.record.totalScore()));
  return window;
}

std::unique_ptr<HUDStandIn> HUDStandIn::unlockMessage(HUDBoard& board, const std::vector<int>& ids) {
  auto window = std::make_unique<HUDStandIn>(board, "unlock_caption", std::vector<std::string>{"ok"});
  int row = 0;
  for (int id : ids) {
    const std::wstring key = L"unlock_" + hudInt(id);
    window->addText(key, {kPanel.x, 280 + 40 * row, kPanel.width, 36}, LocalStrings::instance().get(key));
    // The check follows the add, so exactly the first five ids get a line, 40 apart from y = 280.
    if (++row == 5) break;  // the panel holds five lines
  }
  return window;
}

std::unique_ptr<HUDStandIn> HUDStandIn::message(HUDBoard& board, const std::string& caption,
                                                const std::string& text) {
  auto window = std::make_unique<HUDStandIn>(board, caption, std::vector<std::string>{"ok"});
  window->addText(L"message", {kPanel.x, 300, kPanel.width, 120},
                  LocalStrings::instance().get(base::Utf8ToWide(text)));
  window->drawLayer = 1;
  return window;
}

std::unique_ptr<HUDStandIn> HUDStandIn::mainMenu(HUDBoard& board) {
  return std::make_unique<HUDStandIn>(board, "game_caption",
                                      std::vector<std::string>{"play", "shop", "profile", "options", "cloze"});
}

std::unique_ptr<HUDStandIn> HUDStandIn::episodes(HUDBoard& board) {
  return std::make_unique<HUDStandIn>(board, "episodes_caption", std::vector<std::string>{"back"}, 2);
}

std::unique_ptr<HUDStandIn> HUDStandIn::levels(HUDBoard& board, TDMap& map) {
  const int open = map.profile().getNextLevel(map.episodeIndex);
  int plates = 0;
  // Counts levels from 0 while under 20, not past the next open level and with a level file; the
  // first missing file ends the count. Example: next open 3 with files for all levels gives 4
  // plates.
  while (plates < kMaxLevels && plates <= open &&
         file::FileManager::Instance()->Exists(levelFile(map.episodeIndex, plates))) {
    ++plates;
  }
  return std::make_unique<HUDStandIn>(board, "levels_caption", std::vector<std::string>{"back", "upgrade"}, plates);
}

std::unique_ptr<HUDStandIn> HUDStandIn::shop(HUDBoard& board, TDMap& map, int returnButton) {
  auto window = std::make_unique<HUDStandIn>(board, "shop", std::vector<std::string>{"back_ac", "return_ac"});
  const bool next = file::FileManager::Instance()->Exists(levelFile(map.episodeIndex, map.levelIndex + 1));
  // Shown only when asked for with 1 and when the next level's file exists.
  if (TDButtonFrame* back = window->findButton(L"return_ac")) back->visible = returnButton == 1 && next ? 1 : 0;
  return window;
}

std::unique_ptr<HUDStandIn> HUDStandIn::profiles(HUDBoard& board) {
  return std::make_unique<HUDStandIn>(board, "profiles_caption", std::vector<std::string>{"create", "rename", "back"});
}

std::unique_ptr<HUDStandIn> HUDStandIn::nameInput(HUDBoard& board) {
  auto window = std::make_unique<HUDStandIn>(board, "profile_edit_caption", std::vector<std::string>{"cancel"});
  window->drawLayer = 1;
  return window;
}

/*
 * Shows newly unlocked items one at a time. The constructor loads the message layout, makes a
 * hidden frame from every image under "icons" that is also tracked in mIcons, orders all frames by
 * layer, and keeps only the requested ids that have an icon. show makes one icon visible and sets
 * its text. click advances through mIds on "ok" and passes "ok" on only after the last id.
 */
#include "Src/td/hud/results/HUDUnlockMessage.h"

#include <algorithm>
#include <utility>

#include "Core/Base/ImageInfo.h"
#include "Core/Base/LogStatement.h"
#include "Core/File/ImageContainer.h"
#include "Src/td/data/LocalStrings.h"
#include "Src/td/draw/sprites/TDImageSource.h"

namespace {

constexpr const wchar_t* kMessageLayout = L"td/data/message";

std::wstring iconName(int id) { return L"icons/id" + hudInt(id); }

}  // namespace

HUDUnlockMessage::HUDUnlockMessage(HUDBoard& board, const std::vector<int>& ids) : HUDWindow(board) {
  loadLayout(kMessageLayout);
  if (file::ImageContainer* folder = layout()) {
    std::vector<std::wstring> names;
    folder->FindFiles(L"icons", false, names, false);
    for (const std::wstring& name : names) {
      const base::ImageInfo* info = folder->FindImage(name);
      if (!info) continue;
      auto frame = std::make_unique<TDFrameEntry>(createImage(name, folder), name, info->rect);
      frame->layerOrder = info->index;
      // Every icon starts hidden, so only show makes one visible.
      frame->visible = 0;
      mIcons.push_back(frame.get());
      mFrames.push_back(std::move(frame));
    }
    // The icons are appended after the layout's frames and must be merged in by layer. A stable
    // sort keeps file order among equal layers. Only the unique_ptrs move, so the pointers in
    // mIcons stay valid.
    std::stable_sort(mFrames.begin(), mFrames.end(),
                     [](const auto& a, const auto& b) { return a->layerOrder < b->layerOrder; });
  }
  dropLayout();
  for (int id : ids) {
    const std::wstring name = iconName(id);
    if (std::any_of(mIcons.begin(), mIcons.end(), [&](const TDFrameEntry* icon) { return icon->name == name; })) {
      mIds.push_back(id);
    } else {
      QS_LOG(L"%s(0): no icon %s; the unlock message leaves id %d out\n") << kMessageLayout << name << id;
    }
  }
  setFont(board.fontHandle(HUDBoard::kMain32_2));
  setText(L"caption", LocalStrings::instance().get(L"unlock_caption"));
  setText(L"button", LocalStrings::instance().get(L"unlock_button"));
  // With no ids nothing is shown, and the first "ok" closes: the position becomes 1, which is at
  // least the size 0.
  if (!mIds.empty()) show(mIds.front());
}

void HUDUnlockMessage::show(int id) {
  const std::wstring name = iconName(id);
  bool found = false;
  for (TDFrameEntry* icon : mIcons) {
    icon->visible = icon->name == name ? 1 : 0;
    found = found || icon->visible != 0;
  }
  if (found) setText(L"message", LocalStrings::instance().get(L"unlock_" + hudInt(id)));
}

std::string HUDUnlockMessage::click(int x, int y) {
  if (HUDWindow::click(x, y) != "ok") return {};
  // For ids {4, 7}: the first "ok" moves to position 1 and shows id 7; the second reaches 2 and
  // returns "ok".
  ++mPosition;
  if (mPosition >= static_cast<int>(mIds.size())) return "ok";
  show(mIds[static_cast<std::size_t>(mPosition)]);
  return {};
}

void HUDUnlockMessage::draw(render::Graphics& graphics) {
  // The base draws the frames and buttons; the texts follow here, each in its font.
  std::vector<std::pair<std::wstring, std::wstring>> texts = std::exchange(mTexts, {});
  HUDWindow::draw(graphics);
  mTexts = std::move(texts);
  for (const auto& [key, value] : mTexts) {
    setFont(board().fontHandle(key == L"button" ? HUDBoard::kMain80 : HUDBoard::kMain32_2));
    drawText(graphics, key, value);
  }
}

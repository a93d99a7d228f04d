/*
 * Shows up to five other profiles' names in fixed text rows with a marker on the current one, and
 * a press on a listed row selects that profile. The constructor reads "td/data/profiles" into over
 * buttons, logs each missing row place, marker and button, then fills the rows through refresh.
 * refresh runs again after a selection, and when other windows refresh the top window. click only
 * adds the deletion question; every button name still goes back to the caller.
 */
#include "Src/td/hud/menus/HUDProfiles.h"

#include <algorithm>

#include "Core/Base/LogStatement.h"
#include "Src/td/data/LocalStrings.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/hud/HUD.h"
#include "Src/td/hud/menus/HUDConfirmProfileDeletionDialog.h"
#include "Src/td/hud/menus/HUDModalMessage.h"

namespace {

// Row 3 gives the text key "profile3" and the marker "p3".
std::wstring RowKey(int row) { return L"profile" + hudInt(row); }
std::wstring MarkerName(int row) { return L"p" + hudInt(row); }

// Edges are excluded, unlike hudRectHolds, so a press exactly on a row border selects nothing.
// Values are widened to long long so that x + width cannot overflow int.
bool StrictlyHolds(const math::Rect& r, int x, int y) {
  const long long px = x, py = y;
  return px > r.x && py > r.y && px < static_cast<long long>(r.x) + r.width &&
         py < static_cast<long long>(r.y) + r.height;
}

}  // namespace

HUDProfiles::HUDProfiles(HUD& hud) : HUDOverButtonWindow(hud.board()), mHud(&hud) {
  loadLayout(L"td/data/profiles");
  mButtons.clear();
  if (file::ImageContainer* folder = layout()) addOverButtons(*folder, &HUDModalMessage::buttonFont);
  dropLayout();
  // What the layout lacks is left out; the rest of the list still works.
  for (int row = 1; row <= kRows; ++row) {
    if (!mTextRects.count(RowKey(row)))
      QS_LOG(L"td/data/profiles(0): no text place %s; that row shows no name and selects nothing\n") << RowKey(row);
    if (!findOverButton(MarkerName(row)))
      QS_LOG(L"td/data/profiles(0): no marker button %s\n") << MarkerName(row);
  }
  for (const wchar_t* name : {L"create", L"rename", L"delete", L"back", L"confirm"}) {
    if (!findOverButton(name)) QS_LOG(L"td/data/profiles(0): no button %s\n") << name;
  }
  LocalStrings& strings = LocalStrings::instance();
  setText(L"caption", strings.get(L"profiles_caption"));
  refresh();
  setFont(board().fontHandle(HUDBoard::kMain32_2));
  setText(L"select", strings.get(L"profiles_select"));
}

HUDProfiles::~HUDProfiles() = default;

void HUDProfiles::refresh() {
  TDMap* map = mHud->map();
  if (!map) return;
  const std::vector<std::wstring>& names = map->profile().otherNames();
  const std::wstring& current = map->profile().currentName();
  // With seven names only the first five are listed. With none, every row shows the empty text and
  // confirm hides.
  const int listed = std::min(static_cast<int>(names.size()), kRows);
  const std::wstring& empty = LocalStrings::instance().get(L"empty_profile");
  for (int row = 1; row <= kRows; ++row) {
    const bool filled = row <= listed;
    const std::wstring& label = filled ? names[static_cast<std::size_t>(row - 1)] : empty;
    setText(RowKey(row), label);
    if (HUDButtonOver* marker = findOverButton(MarkerName(row))) {
      marker->label = label;
      marker->font = board().fontHandle(HUDBoard::kMain42_3);
      // An empty row never carries the marker, even for a player named like the empty text.
      marker->visible = filled && !current.empty() && label == current;
    }
  }
  if (HUDButtonOver* confirm = findOverButton(L"confirm")) confirm->visible = listed != 0;
}

void HUDProfiles::onMouseDown(int x, int y) {
  // The base press runs first, so the over buttons react even when the same press also selects a
  // row.
  HUDOverButtonWindow::onMouseDown(x, y);
  TDMap* map = mHud->map();
  if (!map) return;
  // Rows past the listed count hold the empty text and cannot be selected.
  const int listed = std::min(static_cast<int>(map->profile().otherNames().size()), kRows);
  for (int row = 1; row <= listed; ++row) {
    const auto found = mTextRects.find(RowKey(row));
    if (found == mTextRects.end() || !StrictlyHolds(found->second->rect, x, y)) continue;
    // A copy: selecting reads the names again.
    const std::wstring name = map->profile().otherNames()[static_cast<std::size_t>(row - 1)];
    map->profile().selectProfile(name);
    map->followProfile();
    refresh();
    return;
  }
}

std::string HUDProfiles::click(int x, int y) {
  std::string name = HUDOverButtonWindow::click(x, y);
  TDMap* map = mHud->map();
  // Without a current name nothing opens, but "delete" is still reported.
  if (name == "delete" && map && !map->profile().currentName().empty())
    board().replaceModalDialog(std::make_unique<HUDConfirmProfileDeletionDialog>(*mHud));
  return name;
}

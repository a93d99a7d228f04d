/*
 * Edits a profile name in a modal box. The constructor picks the starting text from the
 * controller's state. Typed characters pass isNameCharacter and the font. Every change copies the
 * text into the controller and shows the confirming button only for a free name. In click, "ok"
 * creates or renames the profile and pops windows, and a rename's "cancel" backs out.
 */
#include "Src/td/hud/menus/HUDModalInput.h"

#include <algorithm>
#include <utility>

#include "Core/Base/LogStatement.h"
#include "Core/File/ImageContainer.h"
#include "Core/File/Profiles.h"
#include "Core/Render/Font.h"
#include "Core/Render/Graphics.h"
#include "Src/td/data/LocalStrings.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/hud/HUD.h"
#include "Src/td/hud/menus/HUDModalMessage.h"

namespace {

constexpr int kBackspace = 8;
constexpr float kTextInset = 10.0f;

// Spaces, tab, no-break space and the Unicode space separators count as blanks. Line breaks never
// reach the name, because onChar rejects control characters.
bool IsBlank(wchar_t c) {
  return c == L' ' || c == L'\t' || c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

}  // namespace

bool HUDModalInput::isNameCharacter(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;  // C0, DEL, C1
  if (c >= 0xD800 && c <= 0xDFFF) return false;             // surrogates
  if (c > 0x10FFFF) return false;
  if (c >= 0xFDD0 && c <= 0xFDEF) return false;  // non-characters
  // Rejects code points whose low 16 bits are FFFE or FFFF in any plane: 0x1FFFF & 0xFFFE gives
  // 0xFFFE.
  return (c & 0xFFFEu) != 0xFFFEu;
}

std::wstring HUDModalInput::trimName(const std::wstring& name) {
  std::size_t begin = 0;
  std::size_t end = name.size();
  while (begin < end && IsBlank(name[begin])) ++begin;
  while (end > begin && IsBlank(name[end - 1])) --end;
  // An all-blank name gives an empty string, which isProfileNameFree treats as not free.
  return name.substr(begin, end - begin);
}

HUDModalInput::HUDModalInput(HUD& hud) : HUDOverButtonWindow(hud.board()), mHud(&hud) {
  drawLayer = 1;
  loadLayout(L"td/data/mm");
  mButtons.clear();
  if (file::ImageContainer* folder = layout()) addOverButtons(*folder, &HUDModalMessage::buttonFont);
  dropLayout();
  mNames = file::Profiles::Instance()->GetProfileNames();
  TDMap* map = hud.map();
  const int state = map ? map->state : TDMap::kNoLevel;
  if (state == TDMap::kNewProfileName) {
    // With three stored names, the new name is the default text followed by "3".
    mText = LocalStrings::instance().get(L"default_player") + std::to_wstring(mNames.size());
  } else if (state == TDMap::kRenameProfile) {
    mText = map->profile().currentName();
  }
  for (const auto& frame : mFrames) {
    if (frame->name == L"input") {
      mInput = frame.get();
      break;
    }
  }
  if (!mInput) QS_LOG(L"td/data/mm(0): the name input has no \"input\" layer; the typed name is not shown\n");
  if (overButtons.size() < 2) QS_LOG(L"td/data/mm(0): the name input lacks its two buttons\n");
  if (map) map->typedProfileName = mText;
  setText(L"caption", LocalStrings::instance().get(L"profile_edit_caption"));
  // Runs the same bookkeeping as a keystroke, so the confirming button matches the starting name.
  typed();
}

HUDModalInput::~HUDModalInput() = default;

bool HUDModalInput::isProfileNameFree() const {
  const std::wstring name = trimName(mText);
  // The trimmed text is compared exactly, so a name differing only in case counts as free.
  return !name.empty() && std::find(mNames.begin(), mNames.end(), name) == mNames.end();
}

void HUDModalInput::typed() {
  if (TDMap* map = mHud->map()) map->typedProfileName = mText;
  if (overButtons.size() >= 2) overButtons[1]->visible = isProfileNameFree();
}

void HUDModalInput::onChar(int character) {
  // The limit counts wchar_t elements of the text. Negative codes are dropped before the cast.
  if (mText.size() >= kMaxLength || character < 0) return;
  const auto c = static_cast<char32_t>(character);
  render::Font* font = board().font(HUDBoard::kMain32_2);
  if (!isNameCharacter(c) || !font || !font->HasChar(static_cast<std::uint32_t>(c))) return;
  mText.push_back(static_cast<wchar_t>(c));
  typed();
}

void HUDModalInput::onKeyDown(int key) {
  if (key != kBackspace) return;
  if (!mText.empty()) mText.pop_back();
  typed();
}

void HUDModalInput::draw(render::Graphics& graphics) {
  HUDOverButtonWindow::draw(graphics);
  render::Font* font = board().font(HUDBoard::kMain32_2);
  if (!mInput || !font || mText.empty()) return;
  const math::Rect& r = mInput->rect;
  const float x = windowX(static_cast<float>(r.x) + kTextInset);
  const float y = windowY(static_cast<float>(r.y) + static_cast<float>(r.height) / 2.0f);
  // The font is swapped in and restored afterwards, and the block ends param's lifetime before the
  // restore.
  render::Font* saved = std::exchange(graphics.font, font);
  {
    auto param = graphics.DrawText(mText).Translate({x, y});
    param->alignX = render::DrawTextParam::AlignStart;
    param->alignY = render::DrawTextParam::AlignCentre;
  }
  graphics.font = saved;
}

std::string HUDModalInput::click(int x, int y) {
  std::string name = HUDOverButtonWindow::click(x, y);
  TDMap* map = mHud->map();
  if (!map) return name;
  // A new profile's cancel changes nothing. When the input was opened from the main menu, it stays
  // on the stack and the state returns to the main menu; otherwise it is popped and the profiles
  // list returns.
  if (name == "cancel" && map->state != TDMap::kNewProfileName) {
    map->typedProfileName.clear();
    if (map->lastMenu != L"mmenu") {
      mHud->popWindow();
      map->state = TDMap::kProfiles;
    } else {
      map->state = TDMap::kMainMenu;
    }
  } else if (name == "ok" && isProfileNameFree()) {
    const std::wstring typedName = trimName(mText);
    const int state = map->state;
    if (state == TDMap::kNewProfileName) {
      map->profile().createProfile(typedName);
    } else if (state == TDMap::kRenameProfile) {
      map->profile().renameProfile(typedName);
    }
    map->followProfile();
    // Each pop unlinks at once; this window goes only after the click returns.
    mHud->popWindow();
    map->typedProfileName.clear();
    if (map->lastMenu != L"mmenu") {
      map->state = TDMap::kProfiles;
    } else {
      // Opened from the main menu, a second pop also removes the main menu before the episode
      // select opens.
      mHud->popWindow();
      map->showEpisodeSelect();
    }
    // The new top window, such as the profiles list, redraws its names.
    if (HUDWindow* top = mHud->topWindow()) top->refresh();
  }
  return name;
}

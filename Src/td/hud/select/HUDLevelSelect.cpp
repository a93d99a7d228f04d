/*
 * Builds the level selection of the controller's current episode. The constructor loads the layout
 * once and reads the six plate pictures. It places the episode title in the layout's "episode"
 * text box, creates the difficulty tabs set to the game mode, and builds one plate per level. Each
 * plate is an outer layer at its rectangle's centre. It holds the picture, shifted by half its
 * size so hover scaling pivots on the centre, the level number and, when completed, a star plate.
 * A tab press changes the mode and rebuilds every plate from the profile.
 */
#include "Src/td/hud/select/HUDLevelSelect.h"

#include <algorithm>

#include "Core/Base/ImageInfo.h"
#include "Core/Base/LogStatement.h"
#include "Core/File/FileManager.h"
#include "Core/File/ImageContainer.h"
#include "Core/Render/DrawTextParam.h"
#include "Core/Render/Image.h"
#include "Core/Render/TextFormat.h"
#include "Src/td/data/LocalStrings.h"
#include "Src/td/draw/sprites/TDImageSource.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/TDPorts.h"
#include "Src/td/data/TDProfile.h"

namespace {

constexpr const wchar_t* kLevelSelectLayout = L"td/level_select";
constexpr float kLevelTitleWidth = 1024.0f;
constexpr float kNumberWidth = 170.0f;
constexpr float kStarStep = 33.0f;
constexpr float kStarPlateDrop = 16.0f;  // the star plate hangs below the plate's bottom edge
constexpr const wchar_t* kPictureNames[] = {L"plate/super",       L"plate/complete",    L"plate/incomplete",
                                            L"plate/locked",      L"stars_plate/plate", L"stars_plate/star"};

// A missing picture counts as zero size.
float widthOf(const render::Image* image) { return image ? static_cast<float>(image->GetWidth()) : 0.0f; }
float heightOf(const render::Image* image) { return image ? static_cast<float>(image->GetHeight()) : 0.0f; }

}  // namespace

HUDLevelSelect::HUDLevelSelect(HUDBoard& board, TDMap& map) : HUDWindow(board), mMap(&map) {
  loadLayout(kLevelSelectLayout);
  map.sounds().playMusic(L"td/data/music/main_menu.ogg");
  setFont(board.fontHandle(HUDBoard::kMain80));
  map.lastMenu = L"levels";

  mTitle = std::make_unique<layer::TextLayer>(board.fontHandle(HUDBoard::kMain80),
                                              LocalStrings::instance().get(L"episode" + hudInt(map.episodeIndex)),
                                              kLevelTitleWidth, 0.0f, render::kTextAlignCentre, false);
  mTitle->SetAlign(render::DrawTextParam::AlignCentre, render::DrawTextParam::AlignCentre);
  // The title is centred in the layout's box: for example, a box at 0 that is 1024 wide puts it at
  // 512 across.
  if (const auto place = textRects().find(L"episode"); place != textRects().end()) {
    const math::Rect& r = place->second->rect;
    mTitle->SetPosition(static_cast<float>(r.x) + static_cast<float>(r.width) / 2.0f,
                        static_cast<float>(r.y) + static_cast<float>(r.height) / 2.0f);
  } else {
    QS_LOG(L"%s(0): the layout lacks text/episode; the episode's title is not shown\n") << kLevelSelectLayout;
    mTitle->SetVisible(false);
  }
  setText(L"gems", hudInt(map.profile().getGems()));
  for (int i = 0; i < kPictureCount; ++i) {
    const wchar_t* name = kPictureNames[i];
    if (layout() && layout()->FindImage(name)) {
      // A missing picture leaves its slot null, and plates using it show nothing and measure 0 by
      // 0.
      mPictures[i] = createImage(name, layout());
    } else {
      QS_LOG(L"%s(0): the layout lacks %s\n") << kLevelSelectLayout << name;
    }
  }
  mTabs = std::make_unique<HUDTabControl>(board, layout(),
                                          std::vector<std::wstring>{L"level_tab_0", L"level_tab_1", L"level_tab_2"});
  mTabs->select(map.gameMode);
  if (board.rootLayer) board.rootLayer->AddChild(mTitle.get());
  buildPlates();
}

HUDLevelSelect::~HUDLevelSelect() = default;

void HUDLevelSelect::buildPlates() {
  // The old plates and their layers are destroyed before new ones are made, as after every tab
  // press.
  mPlates.clear();
  TDProfile& profile = mMap->profile();
  const int next = profile.getNextLevel(mMap->episodeIndex);
  mPlates.reserve(kLevels);
  for (int level = 0; level < kLevels; ++level) mPlates.push_back(makePlate(level, next));
}

std::unique_ptr<HUDLevelSelect::Plate> HUDLevelSelect::makePlate(int level, int nextLevel) {
  auto plate = std::make_unique<Plate>();
  const int episode = mMap->episodeIndex;
  plate->episode = episode;
  plate->level = level;
  // A level without its file could never start: it shows locked.
  plate->open = nextLevel >= level && file::FileManager::Instance()->Exists(TDMap::levelFile(episode, level));
  if (const std::unique_ptr<TDLevelResult> record = mMap->profile().getLevelRecord(episode, level)) {
    plate->completed = true;
    // Clamped so that starLayers, which has three slots, is never indexed past its end.
    plate->stars = std::clamp(record->stars, 0, 3);
  }
  // Completion decides first: three stars show super and fewer show complete. Otherwise open shows
  // incomplete and the rest show locked.
  const Picture face = plate->completed ? (plate->stars >= 3 ? kSuper : kComplete) : (plate->open ? kIncomplete : kLocked);
  plate->face = kPictureNames[face];
  plate->picture = std::make_unique<layer::ImageLayer>(picture(face));
  const float width = widthOf(plate->picture->GetImage());
  const float height = heightOf(plate->picture->GetImage());

  if (plate->completed) {
    plate->starPlate = std::make_unique<layer::ImageLayer>(picture(kStarPlate));
    for (int i = 0; i < plate->stars; ++i) {
      auto& star = plate->starLayers[static_cast<std::size_t>(i)];
      star = std::make_unique<layer::ImageLayer>(picture(kStar));
      star->SetPosition(kStarStep * static_cast<float>(i), 0.0f);
      plate->starPlate->AddChild(star.get());
    }
    const render::Image* back = plate->starPlate->GetImage();
    // The star plate is centred across the picture, and its bottom hangs kStarPlateDrop below the
    // picture's bottom edge. With width 120 and a back 100 wide, it sits at 10 across.
    plate->starPlate->SetPosition((width - widthOf(back)) / 2.0f, height - heightOf(back) + kStarPlateDrop);
    plate->picture->AddChild(plate->starPlate.get());
  }

  plate->number = std::make_unique<layer::TextLayer>(board().fontHandle(HUDBoard::kMain80), hudInt(level + 1),
                                                     kNumberWidth, 0.0f, render::kTextAlignCentre, false);
  plate->number->SetAlign(render::DrawTextParam::AlignCentre, render::DrawTextParam::AlignCentre);
  plate->number->SetPosition(width / 2.0f, height / 2.0f);
  // Locked plates and three-star plates show no number.
  plate->number->SetVisible(plate->open && plate->stars < 3);
  plate->picture->AddChild(plate->number.get());

  // Seven per row: level 8 lands in column 1, row 1 at (207, 318), and level 19 in column 5, row 2
  // at (727, 448).
  plate->rect = {(level % kPerRow) * kStep + kLeft, (level / kPerRow) * kStep + kTop, static_cast<int>(width),
                 static_cast<int>(height)};
  plate->picture->SetPosition(-width / 2.0f, -height / 2.0f);
  plate->outer = std::make_unique<layer::Layer>();
  plate->outer->AddChild(plate->picture.get());
  plate->outer->SetPosition(static_cast<float>(plate->rect.x) + width / 2.0f,
                            static_cast<float>(plate->rect.y) + height / 2.0f);
  if (board().rootLayer) board().rootLayer->AddChild(plate->outer.get());
  return plate;
}

void HUDLevelSelect::update(float dt) {
  HUDWindow::update(dt);
  for (const auto& plate : mPlates) {
    plate->scale = hudHoverScale(plate->scale, plate->hovered, dt);
    if (plate->outer->GetScale().x != plate->scale) plate->outer->SetScale(plate->scale, plate->scale);
  }
  mTabs->update(dt);
}

namespace {
bool strictlyInside(const math::Rect& r, int x, int y) {
  // Edges are excluded. The sums are done in long long so r.x + r.width cannot overflow int.
  return x > r.x && y > r.y && static_cast<long long>(x) < static_cast<long long>(r.x) + r.width &&
         static_cast<long long>(y) < static_cast<long long>(r.y) + r.height;
}
}  // namespace

void HUDLevelSelect::onMouseMove(int x, int y) {
  HUDWindow::onMouseMove(x, y);
  for (const auto& plate : mPlates) {
    // Only open plates ever become hovered, so locked ones never grow.
    if (plate->open) plate->hovered = strictlyInside(plate->rect, x, y);
  }
  mTabs->onMouseMove(x, y);
}

void HUDLevelSelect::onMouseDown(int x, int y) {
  const int tab = mTabs->click(x, y);
  // Presses outside the tabs change nothing.
  if (tab < 0) return;
  mMap->gameMode = tab;
  // Both the controller and the profile take the new mode before the plates are rebuilt, so
  // buildPlates reads the matching records.
  mMap->profile().setMode(tab);
  board().play("simple");
  buildPlates();
}

int HUDLevelSelect::hitTest(int x, int y) {
  for (const auto& plate : mPlates) {
    if (strictlyInside(plate->rect, x, y)) return plate->level;
  }
  return -1;
}

/*
 * Builds the episode selection out of layers. Each plate is an outer layer at its centre, scaled
 * on hover. It holds an inner layer shifted back by half the thumbnail, so scaling pivots on the
 * centre, with the thumbnail, the title and, for a locked episode, a lock image. The plates hang
 * on the board's root layer when it has one. onMouseMove sets the hover flags that update turns
 * into scale. Clicks use fixed boxes rather than the thumbnails' sizes.
 */
#include "Src/td/hud/select/HUDEpisodeSelect.h"

#include "Core/Base/ImageInfo.h"
#include "Core/Base/LogStatement.h"
#include "Core/File/ImageContainer.h"
#include "Core/Render/DrawTextParam.h"
#include "Core/Render/Image.h"
#include "Core/Render/TextFormat.h"
#include "Src/td/data/LocalStrings.h"
#include "Src/td/draw/sprites/TDImageSource.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/hud/select/HUDTabControl.h"

namespace {

constexpr const wchar_t* kEpisodeSelectLayout = L"td/episode_select";
constexpr const wchar_t* kLock = L"plate_thumbs/e2_lock";
constexpr float kLeft = 243.5f;   // the first plate's left edge
constexpr float kTop = 204.0f;    // the plates' top edge
constexpr float kTitleY = 280.0f;  // the title's middle, down from the thumbnail's top
constexpr float kEpisodeTitleWidth = 170.0f;
// The boxes a click chooses an episode in, whatever the thumbnails' sizes.
constexpr int kHitLeft = 243;
constexpr int kHitRight = 540;
constexpr int kHitTop = 147;
constexpr int kHitBottom = 543;
constexpr int kLastLevel = TDProfile::kLevelsPerEpisode - 1;

}  // namespace

HUDEpisodeSelect::HUDEpisodeSelect(HUDBoard& board, TDProfile& profile) : HUDWindow(board) {
  loadLayout(kEpisodeSelectLayout);
  setFont(board.fontHandle(HUDBoard::kMain80));
  // Any record of the mode in the second episode, or of an episode's last level, opens it.
  const bool secondOpen = profile.getMaxEpisode() >= 1 || profile.getMaxLevel() >= kLastLevel;
  for (int episode = 0; episode < kEpisodes; ++episode) mPlates.push_back(makePlate(episode, episode > 0 && !secondOpen));
  // Dropped only after all plates are built, because makePlate reads its images from the layout.
  dropLayout();
  setText(L"campaign", LocalStrings::instance().get(L"episodes_caption"));
  setText(L"gems", hudInt(profile.getGems()));
}

HUDEpisodeSelect::~HUDEpisodeSelect() = default;

std::unique_ptr<HUDEpisodeSelect::Plate> HUDEpisodeSelect::makePlate(int episode, bool locked) {
  auto plate = std::make_unique<Plate>();
  plate->outer = std::make_unique<layer::Layer>();
  plate->inner = std::make_unique<layer::Layer>();
  plate->thumbnail = std::make_unique<layer::ImageLayer>();
  file::ImageContainer* folder = layout();
  const std::wstring thumbnail = L"plate_thumbs/e" + hudInt(episode + 1);
  if (folder && folder->FindImage(thumbnail)) {
    plate->thumbnail->SetImage(createImage(thumbnail, folder));
  } else {
    QS_LOG(L"%s(0): the layout lacks the thumbnail %s\n") << kEpisodeSelectLayout << thumbnail;
  }
  // A missing thumbnail leaves the size at 0, so the title and the plate's centre sit at the
  // plate's left edge.
  if (const render::Image* image = plate->thumbnail->GetImage()) {
    plate->width = static_cast<float>(image->GetWidth());
    plate->height = static_cast<float>(image->GetHeight());
  }
  plate->title = std::make_unique<layer::TextLayer>(board().fontHandle(HUDBoard::kMain42_3),
                                                    LocalStrings::instance().get(L"episode" + hudInt(episode)),
                                                    kEpisodeTitleWidth, 0.0f, render::kTextAlignCentre, false);
  plate->title->SetAlign(render::DrawTextParam::AlignCentre, render::DrawTextParam::AlignCentre);
  // Centred across the thumbnail at a fixed height below its top.
  plate->title->SetPosition(plate->width / 2.0f, kTitleY);
  plate->inner->AddChild(plate->thumbnail.get());
  plate->inner->AddChild(plate->title.get());
  if (locked) {
    const base::ImageInfo* info = folder ? folder->FindImage(kLock) : nullptr;
    if (info) {
      plate->lockFrame = std::make_unique<TDFrameEntry>(createImage(kLock, folder), kLock, info->rect);
      plate->lockFrame->layerOrder = info->index;
    } else {
      QS_LOG(L"%s(0): the layout lacks the lock %s\n") << kEpisodeSelectLayout << kLock;
      // Even without a lock picture the plate gets a lock layer, so locked() stays true and
      // hitTest still refuses it.
      plate->lockFrame = std::make_unique<TDFrameEntry>();
    }
    plate->lock = std::make_unique<layer::ImageLayer>(plate->lockFrame->image);
    if (const render::Image* image = plate->lockFrame->image) {
      // Centres the lock on the thumbnail, for example (280 - 80) / 2 = 100 across.
      plate->lock->SetPosition((plate->width - static_cast<float>(image->GetWidth())) / 2.0f,
                               (plate->height - static_cast<float>(image->GetHeight())) / 2.0f);
    }
    plate->inner->AddChild(plate->lock.get());
  }
  plate->inner->SetPosition(-plate->width / 2.0f, -plate->height / 2.0f);
  plate->outer->AddChild(plate->inner.get());
  // For example, episode 1 with a 280-wide thumbnail has its centre at 297 + 243.5 + 140 = 680.5
  // across.
  plate->outer->SetPosition(static_cast<float>(episode) * kPlateStep + kLeft + plate->width / 2.0f,
                            plate->height / 2.0f + kTop);
  if (board().rootLayer) board().rootLayer->AddChild(plate->outer.get());
  return plate;
}

void HUDEpisodeSelect::update(float dt) {
  HUDWindow::update(dt);
  for (const auto& plate : mPlates) {
    plate->scale = hudHoverScale(plate->scale, plate->hovered, dt);
    // SetScale is called only when the value changed.
    if (plate->outer->GetScale().x != plate->scale) plate->outer->SetScale(plate->scale, plate->scale);
  }
}

void HUDEpisodeSelect::onMouseMove(int x, int y) {
  HUDWindow::onMouseMove(x, y);
  const float px = static_cast<float>(x);
  const float py = static_cast<float>(y);
  for (const auto& plate : mPlates) {
    const math::Vector3& c = plate->outer->GetPosition();
    // Uses the unscaled thumbnail size around the outer layer's position, edges excluded, so a
    // grown plate's hover area does not grow.
    plate->hovered = px > c.x - plate->width / 2.0f && px < c.x + plate->width / 2.0f &&
                     py > c.y - plate->height / 2.0f && py < c.y + plate->height / 2.0f;
  }
}

int HUDEpisodeSelect::hitTest(int x, int y) {
  // Layout buttons take precedence over the plates.
  if (const int button = HUDWindow::hitTest(x, y); button != -1) return button;
  if (y <= kHitTop || y >= kHitBottom) return -1;
  for (int i = 0; i < static_cast<int>(mPlates.size()); ++i) {
    const int left = kHitLeft + static_cast<int>(kPlateStep) * i;
    // The boxes are 297 wide, the plate step, so they abut. For example, box 1 runs from 540 to
    // 837 exclusive: x 540 hits no plate and x 541 hits episode 1.
    if (x > left && x < left + (kHitRight - kHitLeft)) return mPlates[static_cast<std::size_t>(i)]->locked() ? -1 : i;
  }
  return -1;
}

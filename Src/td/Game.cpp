#include "Src/td/Game.h"

#include <string>
#include <vector>

#include <tinyxml2.h>

#include "Core/Base/LogStatement.h"
#include "Core/File/FileManager.h"
#include "Core/File/Profiles.h"
#include "Core/Particles/ParticleSystem.h"
#include "Core/Render/Graphics.h"
#include "Core/Render/Image.h"
#include "Core/Render/ImageLoader.h"
#include "Core/Sound/SoundSystem.h"
#include "Framework/App/GameWindow.h"
#include "Framework/Widget/FrameManager.h"
#include "Platform/System/System.h"
#include "Src/td/GameWindow.h"
#include "Src/td/data/LocalStrings.h"
#include "Src/td/draw/sprites/TDApplicationImageSource.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/draw/sprites/TDResources.h"
#include "Src/td/hud/HUD.h"
#include "Src/td/hud/menus/HUDMainMenu.h"
#include "Src/td/options/OptionsOpener.h"

Game* gGame = nullptr;

namespace {

constexpr const wchar_t* kPack = L"data.dat";
const render::Color kFrameClear{0.0f, 0.0f, 0.0f, 1.0f};

}  // namespace

Game::Game() {
  mDesignWidth = 1024;
  mDesignHeight = 768;
  mContentWidth = 1024;
  mUserFolder = L"Game";
  mUserSubFolder = VN;
  gGame = this;
}

Game::~Game() {
  render::ParticleSystem::Instance()->ReleaseAtlases();
  // The board (and its level) goes before the pictures and the renderer.
  DeleteFrames();
  mBoard = nullptr;
  mLoading.reset();
  mLeft.reset();
  mRight.reset();
  // No picture outlives the renderer: the sprite sets go now, also when no level was ever
  // made (the singletons themselves may go after the application).
  if (TDResources* sprites = TDResources::Existing()) sprites->clearSpriteSets();
  setImageSource(nullptr);
  if (gGame == this) gGame = nullptr;
}

bool Game::windowedFor(const tinyxml2::XMLElement* fs) {
  if (!fs) return false;
  bool value = false;
  // A missing or unreadable value counts as "not fullscreen".
  if (fs->QueryBoolAttribute("v", &value) != tinyxml2::XML_SUCCESS) value = false;
  return !value;
}

QSResultEnum Game::Configure() {
  file::FileManager* files = file::FileManager::Instance();
  files->Mount(L"td/", kPack);
  // Texts the table lacks are written into the loose strings file for the text writers.
  LocalStrings::setAppendMissing(true);
  if (!IsPacking() && !files->Exists(kPack)) {
    QS_LOG(L"%s(0): the game data pack is missing; run the program with --pack x first\n") << kPack;
    platform::System::Current().DebugOutput("data.dat is missing: write it with \"towerdefence --pack x\"\n");
  }
  mCaption = LocalStrings::instance().get(L"game_caption");
  file::Profiles* profiles = file::Profiles::Instance();
  profiles->Load();
  const tinyxml2::XMLElement* profile = profiles->GetCurrentProfile();
  // Writing the packs shows nothing: a window, also where no screen can go fullscreen.
  mWindowed = IsPacking() || windowedFor(profile ? profile->FirstChildElement("fs") : nullptr);
  if (!IsPacking()) prefetchStartPictures();
  return QS_OK;
}

void Game::prefetchStartPictures() {
  // The loading pictures and the font pages decode on a helper while the window and the
  // device are made; what the start does not take goes once the board stands.
  std::vector<std::wstring> names{L"td/data/loading", L"td/data/sides/l", L"td/data/sides/r"};
  std::vector<std::wstring> pages;
  file::FileManager::Instance()->FindFiles(L"td/data/fonts/", false, pages, false);
  for (const std::wstring& page : pages) {
    if (page.ends_with(L".png")) names.push_back(page.substr(0, page.size() - 4));
  }
  render::ImageLoader::Instance()->Prefetch(names);
}

QSResultEnum Game::StartGame() {
  mImageSource = std::make_unique<TDApplicationImageSource>(*this);
  setImageSource(mImageSource.get());
  mLoading = CreateImage(L"td/data/loading");
  mLeft = CreateImage(L"td/data/sides/l");
  mRight = CreateImage(L"td/data/sides/r");
  if (!mLoading) QS_LOG(L"td/data/loading(0): no loading picture; the first frame is black\n");
  if (!mLeft || !mRight) QS_LOG(L"td/data/sides(0): a side picture is missing; its bar stays black\n");

  // The loading picture is shown while the board starts (fonts, particles, the level). A
  // fullscreen window gets its focus from the desktop only after it is made, and until then
  // the device counts as lost: the start goes on without the picture, and the frame loop draws
  // once the device is back, as after any loss.
  if (!mRender->CheckDeviceReady()) {
    QS_LOG(L"the screen is not ready yet: no loading picture\n");
  } else if (QSResultEnum r = DrawLoadingFrame(); r != QS_OK) {
    return r;
  }

  mBoard = new GameWindow(mRender.get(), this, this);  // the frame manager owns it
  const QSResultEnum screen = SetScreen(mBoard);
  render::ImageLoader::Instance()->DropPrefetched();
  if (screen != QS_OK) {
    mBoard = nullptr;  // deleted by SetScreen
    return screen;
  }
  return QS_OK;
}

QSResultEnum Game::DrawLoadingFrame() {
  if (QSResultEnum r = mRender->RecordClear(render::kClearTarget, kFrameClear, 1.0f, 0); r != QS_OK) return r;
  if (QSResultEnum r = mRender->RecordBeginScene(); r != QS_OK) return r;
  if (mLoading) {
    render::Graphics screen(mRender.get());
    auto param = screen.DrawImage(mLoading.get());
    if (mOffscreenTarget) {
      // Drawn in window pixels: scaled and centred as the frames are blitted.
      param->alignX = render::DrawImageParam::AlignCentre;
      param->alignY = render::DrawImageParam::AlignCentre;
      auto scaled = param.ScaleXY(mBlitScale);
      scaled.GetTransform().Translate(mBlitCenter.x, mBlitCenter.y);
    }
  }
  if (QSResultEnum r = mRender->RecordEndScene(); r != QS_OK) return r;
  if (QSResultEnum r = mRender->RecordPresent(); r != QS_OK) return r;
  return mRender->Replay();
}

QSResultEnum Game::DrawOverlay(render::Graphics* graphics) {
  if (!mSideBars) return GameApplication::DrawOverlay(graphics);
  if (!mLeft || !mRight || mLeft->GetHeight() == 0) return GameApplication::DrawOverlay(graphics);
  const math::RectF& left = mBars[0];
  const math::RectF& right = mBars[1];
  const float s = left.height / static_cast<float>(mLeft->GetHeight());
  {
    auto param = graphics->DrawImage(mLeft.get());
    param->alignX = render::DrawImageParam::AlignEnd;
    param->alignY = render::DrawImageParam::AlignStart;
    auto scaled = param.ScaleXY({s, s});
    scaled.GetTransform().Translate(left.x + left.width, left.y);
  }
  {
    auto param = graphics->DrawImage(mRight.get());
    auto scaled = param.ScaleXY({s, s});
    scaled.GetTransform().Translate(right.x, right.y);
  }
  return QS_OK;
}

void Game::OnActivate() { SoundSystem::Instance()->Resume(); }

void Game::OnDeactivate() {
  SoundSystem::Instance()->Pause();
  if (TDMap* map = getMap()) map->pauseIfPlaying();
}

QSResultEnum Game::SwitchScreenMode() {
  const bool wasWindowed = mWindow && mWindow->IsWindowed();
  const QSResultEnum result = GameApplication::SwitchScreenMode();
  const bool windowed = mWindow && mWindow->IsWindowed();
  if (windowed != wasWindowed) {
    if (TDMap* map = getMap()) map->profile().setFullscreen(!windowed);
  }
  return result;
}

QSResultEnum Game::OnKeyDown(int code) { return mBoard ? mBoard->OnKeyDown(code) : QS_OK; }
QSResultEnum Game::OnKeyUp(int code) { return mBoard ? mBoard->OnKeyUp(code) : QS_OK; }
QSResultEnum Game::OnChar(wchar_t character) { return mBoard ? mBoard->OnChar(character) : QS_OK; }

void Game::OnFramePresented() {
  if (mMainMenuShown || !mBoard || !mBoard->hud()) return;
  // Only the first frames of a start walk the stack; the menu may lie under another window.
  for (HUDWindow* window : mBoard->hud()->activeWindows()) {
    if (!dynamic_cast<HUDMainMenu*>(window)) continue;
    mMainMenuShown = true;
    QS_LOG(L"the main menu is on the screen\n");
    return;
  }
}

bool Game::isFullscreen() const { return mWindow && !mWindow->IsWindowed(); }

void Game::quit() {
  if (mWindow) mWindow->FinishAll();  // the window closes; the main loop ends with it
}

void Game::showOptions() {
  if (mBoard) showOptionsDialog(mBoard->map(), mBoard->board(), this, GetRender(), GetFrameManager());
}

TDMap* Game::getMap() const { return mBoard ? mBoard->map() : nullptr; }

app::Application* createGame() { return new Game; }  // owned by the singleton registry

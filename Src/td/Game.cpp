#include "Src/td/Game.h"

#include <string>

#include "Core/Base/LogStatement.h"
#include "Core/File/FileManager.h"
#include "Core/File/ImageContainer.h"
#include "Core/Particles/ParticleEmitter.h"
#include "Core/Particles/ParticleSystem.h"
#include "Core/Render/BMFont.h"
#include "Core/Render/Graphics.h"
#include "Core/Resource/ResourceManager.h"
#include "Core/Resource/ResourcePtr.h"
#include "Core/Sound/SoundSystem.h"
#include "Framework/Layer/ImageLayer.h"
#include "Framework/Layer/RectHitLayer.h"
#include "Framework/Widget/BaseBoard.h"
#include "Framework/Widget/FrameManager.h"
#include "Platform/System/System.h"
#include "Src/td/LocalStrings.h"
#include "Src/td/TDApplicationImageSource.h"
#include "Src/td/TDResources.h"

namespace {

constexpr const wchar_t* kPack = L"data.dat";
constexpr const wchar_t* kFont = L"td/data/fonts/main_42_3";
constexpr const char* kMusic = "td/data/music/main_menu.ogg";
constexpr const char* kSparkle = "blik_1";

// The screen the program shows until the board replaces it.
class TestScreen : public widget::BaseBoard {
 public:
  explicit TestScreen(Game& game) : mGame(game) {}

  QSResultEnum Init() override {
    if (mGame.CreateImageLayer(L"bg", mGame.GetLevelArt(), mBackground, true) == QS_OK) {
      GetHitLayer()->AddChild(mBackground.get());
    } else {
      QS_LOG(L"the test screen has no background\n");
    }
    mFontHandle = resource::ResourceManager::Get<render::BMFont>(kFont);
    if (auto* font = mFontHandle.As<render::BMFont>()) {
      font->SetRender(mGame.GetRender());
      if (font->Load() == QS_OK) mFont = font;
    }
    if (!mFont) QS_LOG(L"the test screen has no font\n");
    mSparkle = render::ParticleSystem::Instance()->CreateEmitter(kSparkle);
    if (mSparkle) {
      mSparkle->SetLoopMode(1);
      mSparkle->SetState(render::ParticleEmitter::StatePlaying);
    }
    return QS_OK;
  }

  QSResultEnum OnUpdate(float dt) override {
    if (mSparkle) {
      mSparkle->SetPosition(mGame.GetFrameManager()->GetLastMousePosition(), 0);
      mSparkle->Update(dt);
    }
    return QS_OK;
  }

  QSResultEnum OnPostDraw(render::Graphics* graphics, layer::Layer*) override {
    if (mFont) {
      render::Font* saved = graphics->font;
      graphics->font = mFont;
      graphics->DrawText(L"Tower Defence \u2014 Alt+Enter: fullscreen").Translate({40.0f, 40.0f});
      graphics->font = saved;
    }
    if (mSparkle) graphics->DrawParticles(mSparkle.get());
    return QS_OK;
  }

 private:
  Game& mGame;
  std::unique_ptr<layer::ImageLayer> mBackground;
  resource::ResourcePtr mFontHandle;
  render::BMFont* mFont = nullptr;
  std::unique_ptr<render::ParticleEmitter> mSparkle;
};

}  // namespace

Game::Game() {
  mDesignWidth = 1024;
  mDesignHeight = 768;
  mContentWidth = 1024;
  mUserFolder = L"Game";
  mUserSubFolder = VN;
}

Game::~Game() {
  // The screen goes before the folder its textures came from.
  DeleteFrames();
  // No picture outlives the renderer: the sprite sets and the particle atlases go now, also
  // when no level was ever made (the singletons themselves may go after the application).
  if (TDResources* sprites = TDResources::Existing()) sprites->clearSpriteSets();
  if (render::ParticleSystem* particles = render::ParticleSystem::Existing()) particles->ReleaseAtlases();
  setImageSource(nullptr);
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
  mCaption = L"Tower Defence";
  mWindowed = true;
  return QS_OK;
}

QSResultEnum Game::StartGame() {
  mImageSource = std::make_unique<TDApplicationImageSource>(*this);
  setImageSource(mImageSource.get());
  render::ParticleSystem* particles = render::ParticleSystem::Instance();
  particles->SetBaseFolder("td/fx/");
  particles->Load("fx2.ptc", GetRender());
  mLevelArt = file::FileManager::Instance()->OpenImageContainer(L"td/data/level01");
  if (!mLevelArt) QS_LOG(L"td/data/level01(0): cannot open the level's art\n");
  SoundSystem::Instance()->PlayMusic(kMusic);
  return SetScreen(new TestScreen(*this));
}

QSResultEnum Game::UpdateGame(float) { return QS_OK; }

void Game::OnActivate() { SoundSystem::Instance()->Resume(); }

void Game::OnDeactivate() { SoundSystem::Instance()->Pause(); }

app::Application* createGame() { return new Game; }  // owned by the singleton registry

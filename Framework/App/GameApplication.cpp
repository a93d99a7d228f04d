/*
 * Runs the game as an application. Init sets up the user data root, the single-instance guard, the
 * log, input, window, renderer and off-screen target, then starts either a packing screen or the
 * game with its dialog effects from game.xml. UpdateFrame, once per loop pass, pumps the audio,
 * updates input, game and frames, and draws them straight to the back buffer or through the
 * off-screen target, with the bars on top. Input events go on to the frame manager, SetScreen
 * swaps the one owned screen, and the destructor takes everything down with the window last.
 */
#include "Framework/App/GameApplication.h"

#include <algorithm>
#include <vector>

#include "Core/Base/ImageInfo.h"
#include "Core/Base/LogStatement.h"
#include "Core/Base/MainLog.h"
#include "Core/Base/SingletoneRegistry.h"
#include "Core/Base/Stream.h"
#include "Core/Base/TextFile.h"
#include "Core/File/FileManager.h"
#include "Core/File/Profiles.h"
#include "Core/File/UserDataFileContainer.h"
#include "Core/Input/InputWin32.h"
#include "Core/Render/Graphics.h"
#include "Core/Render/Image.h"
#include "Core/Render/ImageData.h"
#include "Core/Render/ImageLoader.h"
#include "Core/Render/RenderTarget.h"
#include "Core/Resource/ResourceManager.h"
#include "Core/Sound/SoundSystem.h"
#include "Framework/App/GameWindow.h"
#include "Framework/Gui/PackScreen.h"
#include "Framework/Layer/ImageLayer.h"
#include "Framework/Widget/BaseBoard.h"
#include "Framework/Widget/DialogEffectsManager.h"
#include "Framework/Widget/FrameManager.h"

namespace framework {
namespace {

// Set by the constructor and cleared by the destructor only while it still names that instance, so
// an older instance ending does not clear a newer one.
GameApplication* gGameApplication = nullptr;

constexpr render::Color kBlack{0.0f, 0.0f, 0.0f, 1.0f};

// The program's icon, loose beside it like game.xml.
constexpr const wchar_t* kIconFile = L"data/icon.png";

// The icon's pixels; empty (logged) when the file is missing or not a picture.
platform::IconImage ReadIcon() {
  // Every failure returns this empty icon; the caller tests for empty pixels.
  platform::IconImage icon;
  std::unique_ptr<base::Stream> stream = file::FileManager::Instance()->OpenStream(kIconFile);
  std::unique_ptr<render::ImageData> data =
      stream ? render::ImageLoader::Instance()->Load(*stream, L".png") : nullptr;
  // Only ARGB data is copied; any other kind counts as not a picture.
  if (!data || data->GetKind() != render::ImageData::KindArgb) {
    QS_LOG(L"the window has no icon: %s is missing or not a picture\n") << kIconFile;
    return icon;
  }
  const std::uint32_t w = data->GetWidth(), h = data->GetHeight();
  // std::size_t{w} widens before multiplying, so w x h cannot wrap in 32 bits; the copy writes
  // rows of w x 4 bytes into the pixels.
  std::vector<std::uint32_t> pixels(std::size_t{w} * h);
  std::vector<std::uint8_t> mask(render::ImageData::MaskBytes(w, h));
  if (data->CopyToSurface(w * 4, reinterpret_cast<std::uint8_t*>(pixels.data()), mask.data()) != QS_OK) {
    QS_LOG(L"the window has no icon: %s cannot be decoded\n") << kIconFile;
    return icon;
  }
  icon.width = static_cast<std::int32_t>(w);
  icon.height = static_cast<std::int32_t>(h);
  icon.pixels = std::move(pixels);
  return icon;
}

}  // namespace

GameApplication* GetGameApplication() { return gGameApplication; }

GameApplication::GameApplication() : app::Application(/*autoFinish=*/true, /*finishWhenIdle=*/false) {
  gGameApplication = this;
  // Images and fonts hold texture resources until the application goes.
  base::SingletoneRegistry::AddDependency(static_cast<base::Singletone<app::Application>*>(this),
                                          resource::ResourceManager::Instance());
}

GameApplication::~GameApplication() {
  // Flush first, then the off-screen target, the input and the frames while their manager still
  // exists, then the manager and the renderer, and the window last.
  Flush();
  mOffscreenTarget.reset();
  mInput.reset();
  DeleteFrames();
  mFrameManager.reset();
  mRender.reset();
  // Closing the window is the last use of a display that may be gone by now.
  mWindow.reset();
  // The lost handler captures this, so it is cleared before the object goes; mDisplaySystem is
  // null when Init ended before setting it.
  if (mDisplaySystem) mDisplaySystem->SetDisplayLostHandler(nullptr);
  if (gGameApplication == this) gGameApplication = nullptr;
}

void GameApplication::DeleteFrames() {
  if (!mFrameManager) return;
  // The manager leaves its frames alone; the screen is ours to delete, listed or still
  // waiting in its add queue.
  const auto& frames = mFrameManager->GetFrames();
  // Computed before RemoveAllFrames, which is asked to destroy the listed frames; only a screen
  // not among them is deleted here, so it is deleted once either way.
  const bool listed = mScreen && std::any_of(frames.begin(), frames.end(),
                                             [this](const widget::FrameManager::Entry& e) { return e.frame == mScreen; });
  (void)mFrameManager->RemoveAllFrames(/*destroy=*/true, /*recursive=*/false);
  if (mScreen && !listed) delete mScreen;
  mScreen = nullptr;
  mFrameManager->Flush();
}

std::unique_ptr<render::Render> GameApplication::MakeRender() {
  // Builds the renderer over the environment's device factory; Init makes it before the display
  // parameters are computed.
  return std::make_unique<render::RenderDX9>(mEnvironment.deviceFactory);
}

std::unique_ptr<GameWindow> GameApplication::MakeWindow(input::InputWin32* input) {
  return std::make_unique<GameWindow>(input);
}

QSResultEnum GameApplication::Init() {
  const std::vector<std::wstring>& arguments = GetArguments();
  // Known before the window exists: packing skips the single-instance guard, so that it
  // works while the game runs.
  mPacking = !arguments.empty() && arguments[0] == L"--pack";

  file::FileManager* files = file::FileManager::Instance();
  (void)files->ChangeDirectory(GetProgramFolder());
  // The root ends in a slash; the single-instance check and the log file both live under it.
  const std::wstring userRoot = GetAppDataFolder() + mUserFolder + L"/" + mUserSubFolder + L"/";
  (void)file::UserDataFileContainer::CreateInstance()->SetRoot(userRoot);
  mPacer = app::FramePacer(mEnvironment.frameClock, mEnvironment.frameSleep);
  // The instance check comes before the log: a second start leaves the running game's log
  // alone and says what it does on stderr only.
  mRaisedOtherInstance = false;
  app::InstanceCheck instance;
  // When the check is skipped (disabled or packing) instance stays default-constructed for the
  // note and guard tests below.
  if (mEnvironment.singleInstance && !mPacking) {
    instance = app::CheckSingleInstance(file::UserDataFileContainer::Instance()->GetRootPath());
    // raisedOther marks a start that brought the running game forward; Execute then ends with exit
    // code 0 instead of reporting a failure.
    if (!instance.proceed) {
      mRaisedOtherInstance = instance.raisedOther;
      QS_LOG(L"%s\n") << instance.note;
      return QS_FAIL;
    }
  }
  // Packing runs beside a playing game as well: it leaves that game's log alone and reports
  // on stderr only.
  if (!mPacking) (void)InitLogFile(file::UserDataFileContainer::Instance()->GetRootPath());
  // A note from a start that goes on is written once the log file is open.
  if (!instance.note.empty()) QS_LOG(L"%s\n") << instance.note;
  (void)app::Application::Init();

  if (QSResultEnum r = Configure(); r != QS_OK) return r;
  // The content band centred in design space: design width 1600 and content width 1200 give {200,
  // 0, 1200, design height}; SetScreen gives it to each screen as its hit rect.
  mContentRect = {(static_cast<float>(mDesignWidth) - static_cast<float>(mContentWidth)) * 0.5f, 0.0f,
                  static_cast<float>(mContentWidth), static_cast<float>(mDesignHeight)};

  mInput = std::make_unique<input::InputWin32>(this, this);
  mWindow = MakeWindow(mInput.get());
  // A separate monitor source, when given, replaces the window system for enumeration only.
  platform::WindowSystem* monitors = mEnvironment.monitorSource ? mEnvironment.monitorSource : mEnvironment.windowSystem;
  mMonitors.Enumerate(monitors);
  DisplayParams params;
  mRender = MakeRender();
  // The parameters come before the window is created, since the window takes their position, size
  // and windowed flag.
  if (QSResultEnum r = ComputeDisplayParams(mWindowed, params); r != QS_OK) return r;
  // Without a window system in the environment the SDL one is used, and it receives the
  // display-lost handler.
  mDisplaySystem = mEnvironment.windowSystem ? mEnvironment.windowSystem : &platform::WindowSystem::Sdl();
  mDisplaySystem->SetDisplayLostHandler([this] { OnDisplayLost(); });
  app::WindowCreateOptions options;
  options.system = mEnvironment.windowSystem;
  options.singleInstance = false;  // checked above
  if (QSResultEnum r = mWindow->Create({params.windowX, params.windowY}, {params.windowWidth, params.windowHeight},
                                       params.render.windowed, mCaption, options);
      r != QS_OK) {
    return r;
  }
  // A missing icon is not fatal; the window simply has none.
  if (platform::IconImage icon = ReadIcon(); !icon.pixels.empty()) mWindow->SetIcon(icon);
  // The window answers the next start's requests to show itself.
  if (instance.guard && mWindow->GetHandle()) mWindow->GetHandle()->AttachInstanceGuard(std::move(instance.guard));
  if (QSResultEnum r = mRender->InitRender(mWindow.get(), params.render); r != QS_OK) return r;
  // Recorded from the parameters the renderer was initialised with.
  mBackBufferSize = {static_cast<std::int32_t>(params.render.width), static_cast<std::int32_t>(params.render.height)};
  if (QSResultEnum r = CreateOffscreenTarget(params); r != QS_OK) return r;
  AddChild(mWindow.get());
  mFrameManager = std::make_unique<widget::FrameManager>();

  if (mPacking) {
    // The argument list must be exactly "--pack" and one path; on success Execute reports the
    // packs written without running the loop.
    if (arguments.size() != 2) {
      QS_LOG(L"--pack takes exactly one more argument, %u were given\n")
          << static_cast<std::uint32_t>(arguments.size() - 1);
      return QS_FAIL;
    }
    return SetScreen(new gui::PackScreen(arguments[1]));
  }

  // A missing or unreadable file gives empty text and an empty document; parse errors are ignored,
  // and without a Game element no effects are read but the game still starts.
  const std::string text = base::ReadTextFile(L"data/game.xml");
  mGameXml.Clear();
  if (!text.empty()) (void)mGameXml.Parse(text.c_str(), text.size());
  const tinyxml2::XMLElement* game = mGameXml.FirstChildElement("Game");
  if (const tinyxml2::XMLElement* effects = game ? game->FirstChildElement("DialogEffects") : nullptr) {
    widget::DialogEffectsManager::Instance()->SetRender(mRender.get());
    if (QSResultEnum r = widget::DialogEffectsManager::Instance()->Read(effects); r != QS_OK) return r;
  }
  return StartGame();
}

// Registered with the display system in Init; it saves the profiles that exist and closes the log
// instead of drawing anything.
void GameApplication::OnDisplayLost() {
  // Nothing on the screen can be closed any more; what the player has is kept.
  QS_LOG(L"the display is gone: the game ends\n");
  if (file::Profiles* profiles = file::Profiles::Existing()) (void)profiles->Save();
  base::MainLog::Instance()->Close();
}

void GameApplication::Execute() {
  // Exit codes: 0 when another instance was raised, 1 with a logged start failure, 0 after packing
  // (the loop is not run) and 0 after Run returns.
  if (Init() != QS_OK) {
    if (mRaisedOtherInstance) {
      QS_LOG(L"this instance ends; the running one shows its window\n");
      SetExitCode(0);
    } else {
      app::LogStartFailure(mPacking ? L"--pack" : L"Init");
      SetExitCode(1);
    }
    return;
  }
  if (mPacking) {
    QS_LOG(L"the packs are written\n");
    SetExitCode(0);
    return;
  }
  Run();
  SetExitCode(0);
}

void GameApplication::EndLoopPass() {
  const platform::Window* window = mWindow ? mWindow->GetHandle() : nullptr;
  // Nothing is paced without an open window.
  if (!window || !window->IsOpen()) return;
  const bool idle = !mWindow->IsActivated();
  const bool vsync = mRender && mRender->PresentsInSync();
  const bool waited = mPacer.PresentsWait();
  mPacer.EndFrame(idle, vsync, window->RefreshRate());
  // Logged only with vsync granted and only when EndFrame changed whether presents wait, so one
  // line per change.
  if (vsync && waited != mPacer.PresentsWait()) {
    QS_LOG(mPacer.PresentsWait() ? L"presents wait for the display: the loop is paced by them\n"
                                 : L"presents do not wait for the display though vsync was granted: the loop "
                                   L"paces itself to the display's refresh\n");
  }
}

// The bars are filled black with the screen graphics and the previous colour is restored
// afterwards.
QSResultEnum GameApplication::DrawOverlay(render::Graphics* graphics) {
  const render::Color saved = graphics->color;
  graphics->SetColor(kBlack);
  graphics->FillRect(mBars[0]);
  graphics->FillRect(mBars[1]);
  graphics->SetColor(saved);
  return QS_OK;
}

QSResultEnum GameApplication::UpdateFrame(float dt) {
  // The audio pump first: music syncs run even while the device cannot draw.
  if (SoundSystem* sound = SoundSystem::Existing()) sound->Update();
  // With the device not ready the frame is skipped but QS_OK keeps the loop going; only the audio
  // pump has run.
  if (!mRender || !mRender->CheckDeviceReady()) return QS_OK;
  PlaceWindowAgainIfFramed();
  if (QSResultEnum r = FitToDrawable(); r != QS_OK) return r;
  if (mInput) {
    if (QSResultEnum r = mInput->Update(); r != QS_OK) return r;
  }
  if (QSResultEnum r = UpdateGame(dt); r != QS_OK) return r;
  if (mFrameManager) {
    if (QSResultEnum r = mFrameManager->Update(dt); r != QS_OK) return r;
  }
  Flush();

  // If beginning fails, nothing is ended, presented or replayed.
  if (QSResultEnum r = mRender->RecordBeginScene(); r != QS_OK) return r;
  QSResultEnum result = QS_OK;
  {
    render::Graphics screen(mRender.get());
    result = screen.Clear(render::kClearTarget, kBlack, 1.0f, 0);
    // The inner scope ends the target's Graphics before the target is drawn onto the screen as an
    // image.
    if (result == QS_OK && mOffscreenTarget) {
      {
        render::Graphics target(mOffscreenTarget.get());
        result = target.Clear(render::kClearTarget, kBlack, 1.0f, 0);
        if (result == QS_OK && mFrameManager) result = mFrameManager->Draw(&target);
      }
      auto image = screen.DrawImage(mOffscreenTarget.get());
      image->alignX = render::DrawImageParam::AlignCentre;
      image->alignY = render::DrawImageParam::AlignCentre;
      // Centred, scaled by mBlitScale and moved to mBlitCenter: a 1024 x 768 target at scale 1.25
      // centred on (640, 512) fills 1280 x 960 of a 1280 x 1024 buffer.
      auto scaled = image.ScaleXY(mBlitScale);
      scaled.GetTransform().Translate(mBlitCenter.x, mBlitCenter.y);
    } else if (result == QS_OK && mFrameManager) {
      result = mFrameManager->Draw(&screen);
    }
    if (result == QS_OK && mBarsOn) result = DrawOverlay(&screen);
  }
  // Once the scene is begun it is always ended, presented and replayed: a scene left open
  // would make every later frame fail to begin.
  const QSResultEnum ended = mRender->RecordEndScene();
  const QSResultEnum presented = mRender->RecordPresent();
  const QSResultEnum replayed = mRender->Replay();
  // The first failure wins: a drawing error is reported over a later end, present or replay error.
  for (QSResultEnum r : {ended, presented, replayed}) {
    if (result == QS_OK) result = r;
  }
  if (result != QS_OK) {
    // One line per run of failures; a frame that draws resets the flag.
    if (!mFrameFailureLogged) QS_LOG(L"a frame failed to draw (%d); later failures are not logged\n") << result;
    mFrameFailureLogged = true;
  } else {
    mFrameFailureLogged = false;
    if (!mFirstFrameLogged) {
      mFirstFrameLogged = true;
      QS_LOG(L"the first frame is drawn\n");
    }
    OnFramePresented();
  }
  return result;
}

// Takes ownership of frame: every failure path deletes it, and on success it is kept as mScreen in
// the frame manager.
QSResultEnum GameApplication::SetScreen(widget::BaseBoard* frame) {
  if (!frame) return QS_FAIL;
  if (!mFrameManager) {
    delete frame;
    return QS_FAIL;
  }
  if (mScreen) {
    // The old screen is removed deferred and destroyed; if that fails it stays the screen and the
    // new one is deleted.
    if (QSResultEnum r = mFrameManager->RemoveFrame(mScreen, /*destroy=*/true, /*deferred=*/true); r != QS_OK) {
      QS_LOG(L"the current screen cannot be removed; the new one is dropped\n");
      delete frame;
      return r;
    }
    mScreen = nullptr;
  }
  // The hit rect is set before Init, so the screen starts with the content band.
  frame->SetHitRect(mContentRect.x, mContentRect.y, mContentRect.width, mContentRect.height);
  if (QSResultEnum r = frame->Init(); r != QS_OK) {
    QS_LOG(L"a screen failed to start (%d) and is deleted\n") << r;
    delete frame;
    return r;
  }
  mScreen = frame;
  // Added deferred, so until the manager processes its queue the screen is not among its frames;
  // DeleteFrames handles that case.
  return mFrameManager->AddFrame(frame, /*onTop=*/false, /*focus=*/true, /*deferred=*/true);
}

std::unique_ptr<render::Image> GameApplication::CreateImage(const std::wstring& name, file::ImageContainer* folder) {
  std::unique_ptr<render::Image> image;
  // Null with no renderer or when the renderer cannot create the image.
  if (!mRender || mRender->CreateImage(name, folder, image) != QS_OK) return nullptr;
  return image;
}

QSResultEnum GameApplication::CreateImageLayer(const std::wstring& name, file::ImageContainer* folder,
                                               std::unique_ptr<layer::ImageLayer>& out, bool usePosition,
                                               base::ImageInfo* info) {
  if (!mRender) return QS_FAIL;
  base::ImageInfo description;
  std::unique_ptr<render::Image> image;
  if (QSResultEnum r = mRender->CreateImage(name, folder, image, &description); r != QS_OK) return r;
  auto created = std::make_unique<layer::ImageLayer>();
  created->SetImage(std::move(image));
  // Moves the layer to the origin of the image's rect from its description; the setter runs only
  // when the position differs.
  if (usePosition) {
    const float x = static_cast<float>(description.rect.x), y = static_cast<float>(description.rect.y);
    const math::Vector3& position = created->GetPosition();
    if (position.x != x || position.y != y) created->SetPosition(x, y);
  }
  // info receives the description only on success.
  if (info) *info = description;
  out = std::move(created);
  return QS_OK;
}

QSResultEnum GameApplication::OnMouseDown(math::Vector2* point, int button) {
  // A missing point or frame manager drops the event with QS_OK; the same holds for each pointer
  // event below.
  return mFrameManager && point ? mFrameManager->OnMouseDown(*point, button) : QS_OK;
}
QSResultEnum GameApplication::OnMouseUp(math::Vector2* point, int button) {
  return mFrameManager && point ? mFrameManager->OnMouseUp(*point, button) : QS_OK;
}
QSResultEnum GameApplication::OnMouseDoubleClick(math::Vector2* point, int button) {
  return mFrameManager && point ? mFrameManager->OnMouseDoubleClick(*point, button) : QS_OK;
}
QSResultEnum GameApplication::OnMouseMove(math::Vector2* point) {
  return mFrameManager && point ? mFrameManager->OnMouseMove(*point) : QS_OK;
}
QSResultEnum GameApplication::OnMouseDrag(math::Vector2* point) {
  return mFrameManager && point ? mFrameManager->OnMouseDrag(*point) : QS_OK;
}
QSResultEnum GameApplication::OnMouseWheel(math::Vector2* point, int delta) {
  return mFrameManager && point ? mFrameManager->OnMouseWheel(*point, delta) : QS_OK;
}
// Keys and characters are dropped with QS_OK before the frame manager exists.
QSResultEnum GameApplication::OnKeyDown(int code) { return mFrameManager ? mFrameManager->OnKeyDown(code) : QS_OK; }
QSResultEnum GameApplication::OnKeyUp(int code) { return mFrameManager ? mFrameManager->OnKeyUp(code) : QS_OK; }
QSResultEnum GameApplication::OnChar(wchar_t character) {
  return mFrameManager ? mFrameManager->OnChar(character) : QS_OK;
}
// Touch points go on as the array and count given, without checks here.
QSResultEnum GameApplication::OnTouchDown(const input::TouchPoint* points, int count) {
  return mFrameManager ? mFrameManager->OnTouchDown(points, count) : QS_OK;
}
QSResultEnum GameApplication::OnTouchMove(const input::TouchPoint* points, int count) {
  return mFrameManager ? mFrameManager->OnTouchMove(points, count) : QS_OK;
}
QSResultEnum GameApplication::OnTouchUp(const input::TouchPoint* points, int count) {
  return mFrameManager ? mFrameManager->OnTouchUp(points, count) : QS_OK;
}

}  // namespace framework

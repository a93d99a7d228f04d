/*
 * Runs a scripted tutorial. Steps are read from an XML script at construction, and events passed
 * to onEvent let a step activate, which shows its pictures and texts on the board, or complete,
 * which clears them. Progress lives in the profile; followProfile rereads availability when the
 * profile's revision moves. attachLevel, setBoard and detachLevel bind the level, the board layer
 * and the skip button. Input and updates reach the button only while the overlay is shown and the
 * tutorial is enabled. releaseLocks, shopLeft and dropOverrideHolds read the steps' commands for
 * the level.
 */
#include "Src/td/tutorial/TDTutorial.h"

#include <tinyxml2.h>

#include <algorithm>
#include <set>

#include "Core/Base/Encoding.h"
#include "Core/Base/ImageInfo.h"
#include "Core/Base/LogStatement.h"
#include "Core/Base/TextFile.h"
#include "Core/File/FileManager.h"
#include "Core/File/ImageContainer.h"
#include "Core/File/Profiles.h"
#include "Core/Render/BMFont.h"
#include "Core/Render/DrawTextParam.h"
#include "Core/Render/TextFormat.h"
#include "Core/Resource/ResourceManager.h"
#include "Framework/Layer/ImageLayer.h"
#include "Framework/Layer/Layer.h"
#include "Framework/Layer/TextLayer.h"
#include "Src/td/data/LocalStrings.h"
#include "Src/td/draw/sprites/TDImageSource.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/data/TDProfile.h"

TDTutorial::TDTutorial() {
  mFolder = file::FileManager::Instance()->OpenImageContainer(kPictureFolder);
  // Steps still run their commands without pictures.
  if (!mFolder) QS_LOG(L"%s(0): no tutorial picture folder; the steps show no pictures\n") << kPictureFolder;
  mProfile = std::make_unique<TDProfile>(*file::Profiles::Instance());
  mShown = false;
  mEnabled = mProfile->isTutorialAvailable();
  // The stored revision lets followProfile notice later profile changes with one comparison.
  mProfileRevision = mProfile->revision();
  mSteps = readSteps(kScript, mFolder.get(), *mProfile);
  mPictureLayer = std::make_unique<layer::Layer>();
  mTextLayer = std::make_unique<layer::Layer>();
  // Runs after the steps are read, and itself refreshes mEnabled from the profile.
  resetUnfinishedSteps();
}

TDTutorial::~TDTutorial() {
  // clear first detaches the child layers from their parents before the members below free them.
  clear();
  mSkipButton.reset();
  mTextLayer.reset();
  mPictureLayer.reset();
  mSteps.clear();
  mFolder.reset();
}

std::vector<base::SingletoneBase*> TDTutorial::GetDependencies() {
  return {file::FileManager::Instance(), file::Profiles::Instance(), LocalStrings::Instance(),
          resource::ResourceManager::Instance()};
}

std::vector<std::unique_ptr<TDTutorialStep>> TDTutorial::readSteps(const std::wstring& source,
                                                                   file::ImageContainer* folder, TDProfile& profile) {
  std::vector<std::unique_ptr<TDTutorialStep>> steps;
  const std::string text = base::ReadTextFile(source);
  tinyxml2::XMLDocument document;
  // Empty or malformed text gives an empty step list, not an error.
  if (text.empty() || document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
    QS_LOG(L"%s(0): no tutorial script; the tutorial has no steps\n") << source;
    return steps;
  }
  const tinyxml2::XMLElement* root = document.FirstChildElement("tutorial");
  if (!root) {
    QS_LOG(L"%s(0): no \"tutorial\" element; the tutorial has no steps\n") << source;
    return steps;
  }
  std::set<int> ids;
  for (const tinyxml2::XMLElement* element = root->FirstChildElement("step"); element;
       element = element->NextSiblingElement("step")) {
    auto step = std::make_unique<TDTutorialStep>(folder);
    // A step that fails to read is skipped; the steps after it are still read.
    if (!step->readFromXML(*element, profile, source)) continue;
    // Steps share their progress record by id: a second one would run on the first one's.
    if (!ids.insert(step->id).second) {
      QS_LOG(L"%s(%d): a second tutorial step %d is left out\n") << source << element->GetLineNum() << step->id;
      continue;
    }
    steps.push_back(std::move(step));
  }
  return steps;
}

// Rereads availability only when the revision has moved; becoming unavailable clears the overlay.
// Returns the current enabled flag.
bool TDTutorial::followProfile() {
  const std::uint64_t revision = mProfile->revision();
  if (revision != mProfileRevision) {
    mProfileRevision = revision;
    mEnabled = mProfile->isTutorialAvailable();
    if (!mEnabled) clear();
  }
  return mEnabled;
}

// Unlike followProfile, refreshes unconditionally.
void TDTutorial::onProfileChanged() {
  mProfileRevision = mProfile->revision();
  mEnabled = mProfile->isTutorialAvailable();
  if (!mEnabled) clear();
}

void TDTutorial::onEvent(const std::string& event) {
  if (!followProfile()) return;
  // Events are ASCII names; only others need the conversion (and its allocation).
  if (std::all_of(event.begin(), event.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    mEvent.assign(event.begin(), event.end());
  } else {
    mEvent = base::ToWide(event, base::EncodingUtf8);
  }
  // Every step sees the event. A later step's outcome can replace or clear what an earlier one
  // showed, since showStep and clear each begin by clearing.
  for (const auto& step : mSteps) {
    switch (step->onEvent(mEvent, *mProfile, mMap)) {
      case TDTutorialStep::Outcome::kActivated:
        showStep(*step);
        break;
      case TDTutorialStep::Outcome::kCompleted:
        clear();
        break;
      case TDTutorialStep::Outcome::kNone:
        break;
    }
  }
}

void TDTutorial::resetUnfinishedSteps() {
  // The steps are reset in pairs: unless step 1 is done, steps 0 and 1 start over; unless step 4
  // is done, steps 3 and 4 do.
  if (mProfile->getTutorialStepState(1) != TDTutorialStep::kDone) {
    mProfile->setTutorialStepState(0, TDTutorialStep::kNew);
    mProfile->setTutorialStepState(1, TDTutorialStep::kNew);
  }
  if (mProfile->getTutorialStepState(4) != TDTutorialStep::kDone) {
    mProfile->setTutorialStepState(4, TDTutorialStep::kNew);
    mProfile->setTutorialStepState(3, TDTutorialStep::kNew);
  }
  onProfileChanged();
}

void TDTutorial::setOverlayVisible(bool visible) {
  mPictureLayer->SetVisible(visible);
  mTextLayer->SetVisible(visible);
  if (mSkipButton) mSkipButton->layer().SetVisible(visible);
}

void TDTutorial::showStep(const TDTutorialStep& step) {
  // Clearing first removes the previous step's layers and detaches the overlay, so at most one
  // step is on the board.
  clear();
  // Without a root the overlay is built but not attached.
  if (mRoot) {
    mRoot->AddChild(mPictureLayer.get());
    mRoot->AddChild(mTextLayer.get());
    if (mSkipButton) mRoot->AddChild(&mSkipButton->layer());
  }
  mShown = true;
  mOverlayBuilt = true;
  mShownStep = &step;
  setOverlayVisible(true);
  // Without a picture folder, the step shows nothing but still counts as shown.
  if (!mFolder) return;
  std::vector<std::wstring> names;
  mFolder->FindFiles(step.showFolder, true, names, false);
  // The font is loaded only when none is held yet, for example when setBoard passed none.
  if (!mFont) mFont = resource::ResourceManager::Get<render::BMFont>(kFont);
  for (const std::wstring& name : names) {
    const base::ImageInfo* info = mFolder->FindImage(name);
    if (!info) continue;
    const math::Rect& rect = info->rect;
    // An entry without a picture file is a place for a text.
    if (mFolder->HasImageFile(name)) {
      std::unique_ptr<render::Image> image = createImage(name, mFolder.get());
      if (!image) {
        QS_LOG(L"%s(0): the tutorial picture %s cannot be made\n") << std::wstring(kPictureFolder) << name;
        continue;
      }
      auto picture = std::make_unique<layer::ImageLayer>();
      picture->SetImage(std::move(image));
      picture->SetPosition(static_cast<float>(rect.x), static_cast<float>(rect.y));
      mPictureLayer->AddChild(picture.get());
      mImageLayers.push_back(std::move(picture));
      continue;
    }
    // A text slot with no text in the step gets an empty label.
    const auto found = step.texts.find(name);
    std::wstring text = found == step.texts.end() ? std::wstring() : found->second;
    // The label wraps to the slot's width and is centred on the slot's centre. For example, a slot
    // at (100, 40) of 200×60 centres at (200, 70).
    auto label = std::make_unique<layer::TextLayer>(mFont, std::move(text), static_cast<float>(rect.width), 0.0f,
                                                    render::kTextAlignCentre, false);
    label->SetAlign(render::DrawTextParam::AlignCentre, render::DrawTextParam::AlignCentre);
    label->SetPosition(static_cast<float>(rect.x) + static_cast<float>(rect.width) / 2.0f,
                       static_cast<float>(rect.y) + static_cast<float>(rect.height) / 2.0f);
    mTextLayer->AddChild(label.get());
    mTextLayers.push_back(std::move(label));
  }
}

void TDTutorial::clear() {
  // Labels and pictures are detached from their parents before the vectors free them.
  for (auto& text : mTextLayers) {
    if (layer::Layer* parent = text->GetParent()) parent->RemoveChild(text.get());
  }
  mTextLayers.clear();
  for (auto& picture : mImageLayers) {
    if (layer::Layer* parent = picture->GetParent()) parent->RemoveChild(picture.get());
  }
  mImageLayers.clear();
  // The overlay layers and the skip button are only detached, not freed; showStep attaches them
  // again.
  for (layer::Layer* overlay : {mPictureLayer.get(), mTextLayer.get(), mSkipButton ? &mSkipButton->layer() : nullptr}) {
    if (overlay && overlay->GetParent()) overlay->GetParent()->RemoveChild(overlay);
  }
  mShown = false;
  mOverlayBuilt = false;
  mShownStep = nullptr;
}

void TDTutorial::show() {
  // Without a step's overlay there is nothing to show again: a shown flag alone would hand
  // input to a skip button that is not on the board.
  if (!mOverlayBuilt) return;
  mShown = true;
  setOverlayVisible(true);
}

void TDTutorial::hide() {
  mShown = false;
  setOverlayVisible(false);
}

void TDTutorial::update(float dt) {
  // Only while shown and enabled; hide stops input and updates without clearing the overlay.
  if (mShown && mEnabled && mSkipButton) mSkipButton->update(dt);
}

void TDTutorial::onMouseMove(int x, int y) {
  if (mShown && mEnabled && mSkipButton) mSkipButton->onMouseMove(x, y);
}

void TDTutorial::onMouseDown(int x, int y) {
  if (mShown && mEnabled && mSkipButton) mSkipButton->onMouseDown(x, y);
}

void TDTutorial::skip() {
  // Drops the level's overrides and locks and records in the profile that the tutorial is off.
  mEnabled = false;
  clear();
  if (mMap) {
    mMap->dropChanceOverride = 0.0f;
    mMap->hud().setBlockShop(0);
    mMap->hud().setBlockUI(0);
    mMap->reservedSpot = -1;
  }
  mProfile->setTutorialParam(L"dropChanceOverride", 0);
  mProfile->setTutorialAvailable(false);
}

// A step holds only while it is active in the profile. A shop step (shop other than -1) holds
// anywhere; any other step holds only in a played level whose condition holds.
bool TDTutorial::holdsHere(const TDTutorialStep& step, bool levelPlayed) {
  if (mProfile->getTutorialStepState(step.id) != TDTutorialStep::kActive) return false;
  return step.shop != -1 || (levelPlayed && step.conditionHolds(mMap));
}

namespace {

bool NonZero(int value) { return value != 0; }

// Whether the list, when there is one, holds a command of that name with a value it accepts.
template <class Accepts>
bool Has(const std::unique_ptr<TDTutorialCommandList>& list, const wchar_t* name, Accepts accepts) {
  return list && list->has(name, accepts);
}

}  // namespace

// Collects the locks that any holding step still asks for and releases the rest. For example, if
// no holding step has blockShop with a nonzero value, the shop is unblocked. A disabled tutorial
// holds nothing, so all three are released.
void TDTutorial::releaseLocks(bool levelPlayed) {
  const bool enabled = followProfile();
  bool ui = false, shop = false, spot = false;
  for (const auto& step : mSteps) {
    if (!enabled || !holdsHere(*step, levelPlayed)) continue;
    ui = ui || Has(step->commands, L"blockUI", NonZero);
    shop = shop || Has(step->commands, L"blockShop", NonZero);
    // spot accepts 0, which NonZero would reject.
    spot = spot || Has(step->commands, L"spot", [](int value) { return value >= 0; });
  }
  if (mMap) {
    if (!ui) mMap->hud().setBlockUI(0);
    if (!shop) mMap->hud().setBlockShop(0);
    if (!spot) mMap->reservedSpot = -1;
  }
  // A hidden overlay would come back with the in-game menu's "resume" in another level.
  if (mShownStep && !(enabled && holdsHere(*mShownStep, levelPlayed))) clear();
}

// Leaving the shop sends each active shop-blocking step back to new so it can fire again, and
// clears it if it is the step shown.
void TDTutorial::shopLeft() {
  if (!followProfile()) return;
  for (const auto& step : mSteps) {
    if (!Has(step->commands, L"blockShop", NonZero) ||
        mProfile->getTutorialStepState(step->id) != TDTutorialStep::kActive) {
      continue;
    }
    mProfile->setTutorialStepState(step->id, TDTutorialStep::kNew);
    if (mShownStep == step.get()) clear();
  }
}

// True when an unfinished step whose condition holds sets dropChanceOverride in either command
// list, whatever the value.
bool TDTutorial::dropOverrideHolds() {
  if (!followProfile()) return false;
  const auto any = [](int) { return true; };
  for (const auto& step : mSteps) {
    if (mProfile->getTutorialStepState(step->id) == TDTutorialStep::kDone || !step->conditionHolds(mMap)) continue;
    if (Has(step->commands, L"dropChanceOverride", any) || Has(step->closingCommands, L"dropChanceOverride", any)) {
      return true;
    }
  }
  return false;
}

void TDTutorial::attachLevel(TDMap& map) {
  // Attaching a new level first detaches the old one, dropping its overlay and skip button.
  if (mMap) detachLevel(*mMap);
  mMap = &map;
  // Without a maker no skip button is built, so the input handlers do nothing.
  if (!mSkipButtonMaker) return;
  std::unique_ptr<file::ImageContainer> skipFolder = file::FileManager::Instance()->OpenImageContainer(kSkipFolder);
  if (!skipFolder) {
    QS_LOG(L"%s(0): no skip container; the tutorial has no skip button\n") << kSkipFolder;
    return;
  }
  mSkipButton = mSkipButtonMaker(*skipFolder);
}

void TDTutorial::detachLevel(TDMap& map) {
  // Detaching a level that is not the attached one does nothing.
  if (mMap != &map) return;
  // The overlay's pictures and the button hold textures of the board that goes with it.
  clear();
  mSkipButton.reset();
  mMap = nullptr;
}

void TDTutorial::setBoard(layer::Layer* root, resource::ResourcePtr font) {
  // A new root clears the overlay from the old one; the font is replaced either way.
  if (root != mRoot) clear();
  mRoot = root;
  mFont = std::move(font);
}

#pragma once

#include <memory>
#include <string>

#include "Core/Base/Result.h"
#include "Core/Resource/ResourcePtr.h"

namespace tinyxml2 {
class XMLElement;
}

namespace widget {

class Dialog;
class DialogEffects;

// One named effect definition of "data/game.xml"; makes the effects of the dialogs that use it.
class DialogEffectsData {
 public:
  virtual ~DialogEffectsData() = default;
  virtual QSResultEnum Read(const tinyxml2::XMLElement* element) = 0;
  // A new effect attached to the dialog; on failure nothing is handed out.
  virtual QSResultEnum CreateEffects(Dialog* dialog, std::unique_ptr<DialogEffects>& out) = 0;
};

// Makes empty definitions of one kind; registered under the element name that selects it.
class DialogEffectsDataCreatorBase {
 public:
  virtual ~DialogEffectsDataCreatorBase() = default;
  virtual std::unique_ptr<DialogEffectsData> Create() const = 0;
};

template <class T>
class DialogEffectsDataCreator : public DialogEffectsDataCreatorBase {
 public:
  std::unique_ptr<DialogEffectsData> Create() const override { return std::make_unique<T>(); }
};

// An effect that plays one animation to show the dialog and another to hide it. Attributes:
// "show_anim_data" and "hide_anim_data" (file names), "preload" (present: load both now).
class DialogAnimEffectsData : public DialogEffectsData {
 public:
  QSResultEnum Read(const tinyxml2::XMLElement* element) override;
  QSResultEnum CreateEffects(Dialog* dialog, std::unique_ptr<DialogEffects>& out) override;

  // The loaded animation of that name through the resource manager (with the application's
  // renderer for its meshes).
  static QSResultEnum LoadAnim(const std::wstring& name, resource::ResourcePtr& out);

  const std::wstring& GetShowName() const { return mShowName; }
  const std::wstring& GetHideName() const { return mHideName; }
  bool IsPreload() const { return mPreload; }
  const resource::ResourcePtr& GetShow() const { return mShow; }
  const resource::ResourcePtr& GetHide() const { return mHide; }

 private:
  std::wstring mShowName;
  std::wstring mHideName;
  resource::ResourcePtr mShow;
  resource::ResourcePtr mHide;
  bool mPreload = false;
};

}  // namespace widget

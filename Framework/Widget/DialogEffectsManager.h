#pragma once

#include "Core/Base/Result.h"
#include "Core/Base/Singletone.h"

namespace tinyxml2 {
class XMLElement;
}

namespace widget {

class Dialog;
class DialogEffects;

// The named dialog effects and which dialog uses which. No effect is defined yet: every
// dialog gets none, so dialogs show and close at once.
class DialogEffectsManager : public base::Singletone<DialogEffectsManager> {
 public:
  // Reads the effect definitions and assignments under a "DialogEffects" element.
  QSResultEnum Read(const tinyxml2::XMLElement* element);
  // A new effect for the dialog, or null when it has none.
  QSResultEnum GetEffects(const Dialog* dialog, DialogEffects*& effects);
};

}  // namespace widget

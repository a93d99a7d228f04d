#include "Framework/Widget/DialogEffectsManager.h"

namespace widget {

QSResultEnum DialogEffectsManager::Read(const tinyxml2::XMLElement*) { return QS_OK; }

QSResultEnum DialogEffectsManager::GetEffects(const Dialog*, DialogEffects*& effects) {
  effects = nullptr;
  return QS_OK;
}

}  // namespace widget

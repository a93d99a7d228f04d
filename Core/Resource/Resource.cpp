/*
 * Load and UnLoad keep the loaded flag in step with the subclass hooks. The flag changes only when
 * DoLoad or DoUnLoad returns QS_OK, so a failed load leaves the resource unloaded and a later Load
 * tries again.
 */
#include "Core/Resource/Resource.h"

#include "Core/Base/LogStatement.h"

namespace resource {

QSResultEnum Resource::SetName(const std::wstring& name) {
  mName = name;
  return OnNameSet();
}

QSResultEnum Resource::Load() {
  if (mLoaded) {
    QS_LOG_BLOCK(L"Trying to Load already loaded resource '%s'.\n") << mName;
    return QS_OK;
  }
  const QSResultEnum result = DoLoad();
  if (result == QS_OK) mLoaded = true;
  return result;
}

QSResultEnum Resource::UnLoad() {
  if (!mLoaded) {
    QS_LOG_BLOCK(L"Trying to UnLoad already unloaded resource '%s'.\n") << mName;
    return QS_OK;
  }
  const QSResultEnum result = DoUnLoad();
  if (result == QS_OK) mLoaded = false;
  return result;
}

}  // namespace resource

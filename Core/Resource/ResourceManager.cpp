/*
 * Holds the manager's out-of-line parts: the two log lines its registries write, its teardown, and
 * its dependency on the main log.
 */
#include "Core/Resource/ResourceManager.h"

#include "Core/Base/LogStatement.h"
#include "Core/Base/MainLog.h"

namespace resource {

namespace detail {

void LogLeftOver(const std::wstring& name) {
  QS_LOG(L"Resource '%s' is still in use at shut-down.\n") << name;
}

void LogRefusedName(const std::wstring& name) { QS_LOG(L"Resource '%s' refused its name.\n") << name; }

}  // namespace detail

ResourceManager::~ResourceManager() {
  // Resetting a slot runs that type's MapDestroyer destructor, which logs its left-over resources
  // while the vector still holds every slot.
  for (Slot& slot : mDestroyers) slot.destroyer.reset();
}

std::vector<base::SingletoneBase*> ResourceManager::GetDependencies() { return {base::MainLog::Instance()}; }

}  // namespace resource

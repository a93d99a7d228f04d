#pragma once

#include "Core/Base/Singletone.h"
#include "Core/File/UserDataFileContainerWin32.h"

namespace file {

// The per-user folder as a process-wide service; its root is set once at start-up.
class UserDataFileContainer : public UserDataFileContainerWin32, public base::Singletone<UserDataFileContainer> {
 public:
  // The instance, created when it does not exist yet.
  static UserDataFileContainer* CreateInstance();
};

}  // namespace file

/*
 * CreateInstance simply returns the singleton's Instance.
 */
#include "Core/File/UserDataFileContainer.h"

namespace file {

UserDataFileContainer* UserDataFileContainer::CreateInstance() { return Instance(); }

}  // namespace file

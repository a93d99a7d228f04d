/*
 * Fixes two user folders, reports Error for any other kind, and changes the counter only when a
 * scripted step is read.
 */
#include "tests/support/FakeSystem.h"

namespace test {

FakeSystem::FakeSystem() {
  folders[platform::UserFolderKind::AppData] = {platform::FolderStatus::Ok, "/home/player/.local/share"};
  folders[platform::UserFolderKind::Documents] = {platform::FolderStatus::Ok, "/home/player"};
}

platform::FolderResult FakeSystem::UserFolder(platform::UserFolderKind kind) const {
  auto it = folders.find(kind);
  return it != folders.end() ? it->second : platform::FolderResult{platform::FolderStatus::Error, {}};
}

std::uint64_t FakeSystem::CounterValue() {
  // Each read uses up one step: steps {5, 10} read as 5, then 15, then 15 from then on.
  if (!steps.empty()) {
    counter += steps.front();
    steps.pop_front();
  }
  return counter;
}

}  // namespace test

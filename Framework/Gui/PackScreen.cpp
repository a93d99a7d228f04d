#include "Framework/Gui/PackScreen.h"

#include "Core/Base/LogStatement.h"
#include "Core/File/FileManager.h"
#include "Core/File/PackWriter.h"

namespace gui {

PackScreen::PackScreen(std::wstring argument) : mArgument(std::move(argument)) {}

QSResultEnum PackScreen::Init() {
  // A copy: writing a pack may make the file manager look at its mounts.
  const file::FileManager::MountTable mounts = file::FileManager::Instance()->GetMounts();
  for (const auto& [prefix, packFile] : mounts) {
    if (QSResultEnum r = WritePack(prefix, packFile); r != QS_OK) return r;
  }
  return QS_OK;
}

QSResultEnum PackScreen::WritePack(const std::wstring& prefix, const std::wstring& packFile) {
  QS_LOG(L"writing the pack %s from %s\n") << packFile << prefix;
  return file::WritePack(prefix, packFile);
}

}  // namespace gui

#include "Core/App/Win32/ApplicationWin32.h"

#include "Core/App/Application.h"
#include "Core/Base/Encoding.h"
#include "Core/Base/LogDebugOutput.h"
#include "Core/Base/LogStatement.h"
#include "Core/Base/LogUtf8File.h"
#include "Core/Base/Path.h"
#include "Platform/System/System.h"
#include "Platform/Window/MessagePump.h"

namespace app {

QSResultEnum GetModuleDirectory(std::wstring& directory) {
  std::string path = platform::System::Current().ExecutablePath();
  if (path.empty()) return QS_FAIL;
  directory = base::GetDirectory(base::ToWide(path, base::EncodingUtf8));
  return QS_OK;
}

void ApplicationWin32::Execute() {
  if (Application* application = Application::Instance()) application->Init();
  Run();
}

QSResultEnum ApplicationWin32::InitSystem() {
  if (QSResultEnum r = GetModuleDirectory(mProgramFolder); r != QS_OK) return r;
  base::MainLog::Instance()->AddTextOutput(std::make_unique<base::LogDebugOutput>());

  platform::System& system = platform::System::Current();
  platform::FolderResult folder = system.UserFolder(platform::UserFolderKind::AppData);
  if (folder.status == platform::FolderStatus::NotFound) {
    folder = system.UserFolder(platform::UserFolderKind::Documents);
  }
  if (folder.status != platform::FolderStatus::Ok) return QS_FAIL;
  mAppDataFolder = base::NormalizeDirectory(base::ToWide(folder.path, base::EncodingUtf8));
  return QS_OK;
}

QSResultEnum ApplicationWin32::InitLogFile(const std::wstring& folder) {
  mLogFolder = folder;
  const std::wstring path = folder + L"log.html";
  QS_LOG(L"%s(0): Html log file\n") << path;
  auto file = std::make_unique<base::LogUtf8File>(path);
  const bool opened = file->IsOpen();
  base::MainLog::Instance()->AddHtmlOutput(std::move(file));
  if (!opened) QS_LOG(L"%s(0): cannot open the log file\n") << path;
  return QS_OK;
}

QSResultEnum ApplicationWin32::OnUpdate(float /*dt*/) {
  platform::PumpOneMessage();
  return QS_OK;
}

}  // namespace app

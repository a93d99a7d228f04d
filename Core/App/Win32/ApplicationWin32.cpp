/*
 * Sets up the process side of the application. InitSystem attaches the debug log output and
 * resolves the executable and per-user folders. InitLogFile adds an HTML log file. Execute runs
 * Init, then the inherited main loop, whose OnUpdate pumps one platform message per pass. Folder
 * paths come from the platform as UTF-8 and are stored as wide strings; the folder getters hold
 * empty strings until InitSystem has run.
 */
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

// Fails only when the platform reports an empty executable path, and leaves `directory` untouched
// then.
QSResultEnum GetModuleDirectory(std::wstring& directory) {
  std::string path = platform::System::Current().ExecutablePath();
  if (path.empty()) return QS_FAIL;
  directory = base::GetDirectory(base::ToWide(path, base::EncodingUtf8));
  return QS_OK;
}

void LogStartFailure(const std::wstring& what) {
  base::MainLog& log = *base::MainLog::Instance();
  // The debug output is added only when no text output exists yet, so a failure before InitSystem
  // still shows and one after it is not printed twice.
  if (log.TextOutputCount() == 0) log.AddTextOutput(std::make_unique<base::LogDebugOutput>());
  QS_LOG(L"start-up failed: %s\n") << what;
}

void ApplicationWin32::Execute() {
  // The loop still runs with whatever Init set up (a second instance that raised the first
  // ends here this way too).
  if (Application* application = Application::Instance(); application && application->Init() != QS_OK) {
    LogStartFailure(L"Init");
  }
  Run();
}

QSResultEnum ApplicationWin32::InitSystem() {
  // The debug output first, so that a failure below reaches stderr.
  base::MainLog::Instance()->AddTextOutput(std::make_unique<base::LogDebugOutput>());
  if (GetModuleDirectory(mProgramFolder) != QS_OK) {
    QS_LOG(L"cannot find the program's folder\n");
    return QS_FAIL;
  }

  platform::System& system = platform::System::Current();
  platform::FolderResult folder = system.UserFolder(platform::UserFolderKind::AppData);
  // Documents is tried only when AppData is reported NotFound; any other non-Ok status fails
  // without the fallback.
  if (folder.status == platform::FolderStatus::NotFound) {
    folder = system.UserFolder(platform::UserFolderKind::Documents);
  }
  if (folder.status != platform::FolderStatus::Ok) {
    QS_LOG(L"cannot find the per-user folder\n");
    return QS_FAIL;
  }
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
  // Returns success even when the file did not open; the output is attached either way and only
  // the log notes it.
  return QS_OK;
}

QSResultEnum ApplicationWin32::OnUpdate(float /*dt*/) {
  platform::PumpOneMessage();
  return QS_OK;
}

}  // namespace app

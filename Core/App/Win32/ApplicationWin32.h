#pragma once
// The process side of the application: folders, command line, message pump and main loop.
// On Linux it stands on the platform System and message pump.

#include <string>
#include <vector>

#include "Core/App/Thread.h"
#include "Core/Base/Result.h"

namespace app {

class ApplicationWin32 : public Thread {
 public:
  using Thread::Thread;

  // Runs Init (a failure is logged), then the main loop; returns when it ends.
  virtual void Execute();
  // Sends the main log to the debug output, finds the program folder and the per-user
  // application-data folder; says in the log which one is missing.
  virtual QSResultEnum InitSystem();
  virtual QSResultEnum OnInit() { return QS_OK; }
  // Opens "log.html" in `folder` (ends with '/') as the main log's HTML output.
  QSResultEnum InitLogFile(const std::wstring& folder);

  // Per-user application-data folder: '/' separators, ends with '/'.
  const std::wstring& GetAppDataFolder() const { return mAppDataFolder; }
  // The executable's folder, ends with a separator.
  const std::wstring& GetProgramFolder() const { return mProgramFolder; }
  const std::wstring& GetLogFolder() const { return mLogFolder; }
  // Command-line arguments without the program name.
  const std::vector<std::wstring>& GetArguments() const { return mArguments; }
  void SetArguments(std::vector<std::wstring> arguments) { mArguments = std::move(arguments); }

 protected:
  // Pumps at most one window message.
  QSResultEnum OnUpdate(float dt) override;

  std::wstring mAppDataFolder;
  std::wstring mProgramFolder;
  std::wstring mLogFolder;
  std::vector<std::wstring> mArguments;
};

// Logs that the start failed in `what`; the line goes to stderr (the debug output) too, even
// when the main log has no output yet.
void LogStartFailure(const std::wstring& what);

// The folder of the running executable, with its trailing separator.
QSResultEnum GetModuleDirectory(std::wstring& directory);

}  // namespace app

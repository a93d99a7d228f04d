/*
 * Drives the process. It converts the command line, minus the program name, to wide strings and
 * hands it to the application singleton. It then runs InitSystem and Execute, and destroys every
 * singleton on each exit path.
 */
#include "Core/App/Win32/WinMain.h"

#include "Core/App/Application.h"
#include "Core/Base/Encoding.h"
#include "Core/Base/SingletoneRegistry.h"
#include "Platform/System/System.h"

namespace app {

int WinMain() {
  platform::System& system = platform::System::Current();
  std::vector<std::string> commandLine = system.CommandLine();
  std::vector<std::wstring> arguments;
  for (std::size_t i = 1; i < commandLine.size(); ++i) {
    arguments.push_back(base::ToWide(commandLine[i], base::EncodingUtf8));
  }

  Application* application = Application::Instance();
  if (!application) {
    system.DebugOutput("no application was created\n");
    base::SingletoneRegistry::DestroyAll();
    return 1;
  }
  application->SetArguments(std::move(arguments));

  // Stays 1 when InitSystem fails; otherwise the application's own exit code is returned.
  int exitCode = 1;
  if (application->InitSystem() == QS_OK) {
    application->Execute();
    exitCode = application->GetExitCode();
  } else {
    LogStartFailure(L"InitSystem");
  }
  // Explicitly, so that the singletons go in dependency order before any static object.
  base::SingletoneRegistry::DestroyAll();
  return exitCode;
}

}  // namespace app

// The process entry point.

#include "Core/App/Win32/WinMain.h"
#include "Platform/System/HugePages.h"

int main(int, char** argv) {
  platform::RelaunchForHugePages(argv);
  return app::WinMain();
}

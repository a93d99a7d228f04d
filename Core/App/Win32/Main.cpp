// The process entry point.

#include "Core/App/Win32/WinMain.h"

int main() { return app::WinMain(); }

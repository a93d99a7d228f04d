#pragma once

namespace app {

// The program: looks up the application (made by createGame), hands it the command-line
// arguments, initialises the system, runs the main loop and destroys every singleton.
// Returns the process exit code: 1 when the system cannot be initialised.
int WinMain();

}  // namespace app

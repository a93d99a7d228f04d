#include "Src/td/Game.h"

Game::Game() : app::Application(/*autoFinish=*/true, /*finishWhenIdle=*/false) {}

app::Application* createGame() { return new Game; }  // owned by the singleton registry

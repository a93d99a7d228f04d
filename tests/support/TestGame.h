#pragma once
// createGame for engine tests: makes whatever the current test asks for.

#include <functional>

#include "Core/App/Application.h"

namespace test {

// The factory that createGame calls; null makes createGame return null.
void SetGameFactory(std::function<app::Application*()> factory);

}  // namespace test
